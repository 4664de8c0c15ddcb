// A mockup's record of links, as a person or another tool may have left it: it is read as a
// record or refused, never half; what is read names clean absolute paths only and reads back
// equal once written again.
#include "core/failure.h"
#include "core/jobs/link_record.h"

#include <QDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillory;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LinkRecord record;
    try {
        record = parse_link_record(text);
    } catch (const Failure&) {
        return 0;
    }
    for (const RecordedLink& link : record.links)
        for (const QString& path : {link.link, link.target})
            if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path) std::abort();
    if (parse_link_record(link_record_text(record)) != record) std::abort();
    return 0;
}
