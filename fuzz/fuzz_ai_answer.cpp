// The AI answer functions over any bytes: read as a service's event stream (cut at every
// place the input says), as an answer text, and through the repairs. Only their own failure
// may leave them (a JSON library exception escaping is a fault), and the repairs take any lines.
#include "core/ai/ai_answers.h"
#include "core/ai/ai_prompt.h"
#include "core/failure.h"

#include <cstdint>
#include <cstdlib>

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using Read = void (*)(const ServerEvent&, StreamedAnswer&);
    using Text = QString (*)(const StreamedAnswer&);
    for (const auto& [read, text] : {std::pair<Read, Text>{&read_claude_event, &claude_answer_text},
                                     std::pair<Read, Text>{&read_gemini_event, &gemini_answer_text}}) {
        EventStreamReader whole, cut;
        QList<ServerEvent> events = whole.feed(body);
        // The same bytes in pieces of the first byte's size give the same events.
        const qsizetype step = size ? 1 + static_cast<unsigned char>(body.front()) % 7 : 1;
        QList<ServerEvent> pieces;
        for (qsizetype at = 0; at < body.size(); at += step) pieces << cut.feed(QByteArrayView(body).sliced(at, std::min(step, body.size() - at)));
        if (pieces.size() != events.size()) std::abort();
        for (qsizetype i = 0; i < events.size(); ++i)
            if (pieces[i].name != events[i].name || pieces[i].data != events[i].data) std::abort();
        StreamedAnswer answer;
        try {
            for (const ServerEvent& event : events) read(event, answer);
            (void)text(answer);
        } catch (const Failure&) {
        }
    }
    (void)service_error_message(body);

    const QString text = QString::fromUtf8(body);
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, 100);
    AnswerItemCounter counter;
    (void)counter.feed(text);

    QStringList names;
    try {
        for (const NumberedName& n : numbered_names_from_json(parse_ai_response(text))) names << n.name;
    } catch (const Failure&) {
        names = lines;
    }
    for (const QString& name : names) (void)split_keep_second(name);
    QStringList real = lines;
    std::reverse(real.begin(), real.end());
    if (fix_unchanged_artists(names, real).size() != std::min(names.size(), real.size())) std::abort();
    return 0;
}
