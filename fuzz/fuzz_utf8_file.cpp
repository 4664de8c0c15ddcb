// The UTF-8 file reader against a strict validator: it reads exactly the valid files, and
// then every byte as written (a byte-order mark and line ends included).
#include "core/failure.h"
#include "core/text/utf8_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

namespace {

// Well-formed UTF-8 as the Unicode standard defines it: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool valid_utf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t b = s[i];
        size_t len;
        uint32_t cp;
        if (b < 0x80) { ++i; continue; }
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        i += len;
    }
    return true;
}

// One file per fuzzing process, written anew for every input and removed at exit.
struct ScratchFile {
    const QString path = QDir::temp().filePath(QStringLiteral("quillory-fuzz-utf8-%1.txt").arg(QCoreApplication::applicationPid()));
    ~ScratchFile() { QFile::remove(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile scratch;
    const QString& path = scratch.path;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    bool read = true;
    QString text;
    try {
        text = quillory::read_utf8_file(path);
    } catch (const quillory::Failure&) {
        read = false;
    }
    if (read != valid_utf8(data, size)) std::abort();
    if (read && text.toUtf8() != QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
        std::abort();
    return 0;
}
