// The AI answer functions over any answer text: only their own failure may leave them (a
// JSON library exception escaping is a fault), and the repairs take any lines. The input
// is also read as a service's reply body.
#include "core/ai/ai_answers.h"
#include "core/ai/ai_prompt.h"
#include "core/failure.h"

#include <cstdint>
#include <cstdlib>

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (QString (*read)(const QByteArray&) : {&claude_answer_text, &gemini_answer_text}) {
        try {
            (void)read(body);
        } catch (const Failure&) {
        }
    }
    (void)service_error_message(body);

    const QString text = QString::fromUtf8(body);
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, 100);

    QStringList names;
    try {
        names = names_from_json(parse_ai_response(text));
    } catch (const Failure&) {
        names = lines;
    }
    for (const QString& name : names) (void)split_keep_second(name);
    QStringList real = lines;
    std::reverse(real.begin(), real.end());
    if (fix_unchanged_artists(names, real).size() != std::min(names.size(), real.size())) std::abort();
    return 0;
}
