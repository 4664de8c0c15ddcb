/*
 * Reads the streamed answers of two AI services in three stages. Bytes go through
 * EventStreamReader, which yields whole server events; each event is then folded into one
 * StreamedAnswer by the reader for its service; once the stream is over, the matching answer_text
 * function returns the text or throws. The readers only collect text, stop reasons and errors, and
 * throw just for data that is not JSON. The answer_text functions do not look at the error fields.
 */
#include "core/ai/ai_answers.h"

#include <nlohmann/json.hpp>

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

// Passes null through and gives null for a wrong type, so lookups can be chained without a test at
// each level. The result points into the parsed document and is valid only while that lives.
const Json* member(const Json* value, const char* name) {
    if (!value || !value->is_object()) return nullptr;
    const auto it = value->find(name);
    return it == value->end() ? nullptr : &*it;
}

// The member's text, "" when it is missing or no text.
QString text_of(const Json* value, const char* name) {
    const Json* at = member(value, name);
    return at && at->is_string() ? QString::fromStdString(at->get_ref<const std::string&>()) : QString();
}

Json parse_data(const QByteArray& data) {
    // The last argument turns nlohmann's exceptions off; broken input comes back as a discarded
    // value, which is then reported as a Failure.
    Json parsed = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (parsed.is_discarded()) throw Failure(QStringLiteral("the service's answer is not valid JSON"));
    return parsed;
}

Failure cut_short() { return Failure(QStringLiteral("the answer was cut short at the token limit")); }

void take_error(const Json& parsed, StreamedAnswer& answer) {
    const Json* error = member(&parsed, "error");
    if (!error) return;
    answer.error_type = text_of(error, "type");
    if (answer.error_type.isEmpty()) answer.error_type = text_of(error, "status");
    answer.error_message = text_of(error, "message");
    // An error member without readable details must still leave a trace, so at least one of the
    // two fields is never empty after an error.
    if (answer.error_type.isEmpty() && answer.error_message.isEmpty()) answer.error_message = QStringLiteral("error");
}

QString finished_text(const StreamedAnswer& answer) {
    if (!answer.complete) throw Failure(QStringLiteral("the service's answer ended before it was complete"));
    if (!answer.any_text) throw Failure(QStringLiteral("the service's answer has no text"));
    return answer.text;
}

}  // namespace

// A network chunk may end anywhere, so the unfinished line and the pending CR are kept between
// calls. After "data: a" and CR in one call, a following LF, CR, LF skips the first LF, reads the
// CR as a blank line and yields the event.
QList<ServerEvent> EventStreamReader::feed(QByteArrayView bytes) {
    QList<ServerEvent> out;
    for (const char c : bytes) {
        if (after_cr_) {
            after_cr_ = false;
            if (c == '\n') continue;  // the LF of a CR LF
        }
        if (c == '\r' || c == '\n') {
            after_cr_ = c == '\r';
            take_line(out);
            continue;
        }
        line_.append(c);
    }
    return out;
}

void EventStreamReader::take_line(QList<ServerEvent>& out) {
    const QByteArray line = std::exchange(line_, QByteArray());
    if (line.isEmpty()) {
        // A blank line ends the event. One without any data line is dropped, and its name is
        // cleared so that it cannot carry over to the next.
        if (has_data_) out.append({name_, data_});
        name_.clear();
        data_.clear();
        has_data_ = false;
        return;
    }
    // A leading colon marks a comment, which servers may send to keep the connection open.
    if (line.startsWith(':')) return;
    const qsizetype colon = line.indexOf(':');
    const QByteArray field = colon < 0 ? line : line.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    // Only one space belongs to the separator; further ones are part of the value.
    if (value.startsWith(' ')) value.remove(0, 1);
    if (field == "event") {
        name_ = value;
    } else if (field == "data") {
        // Several data lines form one text: "data: a" and "data: b" give a and b with a line feed
        // between. The flag, not the length, decides, since a data line may be empty.
        if (has_data_) data_.append('\n');
        data_.append(value);
        has_data_ = true;
    }
}

// The type inside the JSON decides, not the event's name. Types not handled here are passed over.
void read_claude_event(const ServerEvent& event, StreamedAnswer& answer) {
    const Json parsed = parse_data(event.data);
    const QString type = text_of(&parsed, "type");
    if (type == QLatin1String("content_block_start")) {
        const Json* block = member(&parsed, "content_block");
        if (text_of(block, "type") != QLatin1String("text")) return;
        answer.text += text_of(block, "text");
        // Set even when the block starts out empty, so an empty text block still counts as text
        // having arrived.
        answer.any_text = true;
    } else if (type == QLatin1String("content_block_delta")) {
        const Json* delta = member(&parsed, "delta");
        if (text_of(delta, "type") != QLatin1String("text_delta")) return;  // thinking, signatures, tool input
        answer.text += text_of(delta, "text");
        answer.any_text = true;
    } else if (type == QLatin1String("message_delta")) {
        const Json* delta = member(&parsed, "delta");
        // Stored only when present, so a later delta without a reason does not erase it.
        if (const QString stop = text_of(delta, "stop_reason"); !stop.isEmpty()) answer.stop = stop;
        if (const QString category = text_of(member(delta, "stop_details"), "category"); !category.isEmpty())
            answer.stop_category = category;
    } else if (type == QLatin1String("message_stop")) {
        answer.complete = true;
    } else if (type == QLatin1String("error")) {
        take_error(parsed, answer);
    }
}

void read_gemini_event(const ServerEvent& event, StreamedAnswer& answer) {
    const Json parsed = parse_data(event.data);
    take_error(parsed, answer);
    if (const QString blocked = text_of(member(&parsed, "promptFeedback"), "blockReason");
        !blocked.isEmpty() && blocked != QLatin1String("BLOCK_REASON_UNSPECIFIED")) {
        answer.blocked = blocked;
        // Without this a blocked prompt would look like a stream that broke off.
        answer.complete = true;
    }
    const Json* candidates = member(&parsed, "candidates");
    // Only the first candidate is read; with none, the null pointer makes the lookups below find
    // nothing.
    const Json* first = candidates && candidates->is_array() && !candidates->empty() ? &candidates->front() : nullptr;
    if (const Json* parts = member(member(first, "content"), "parts"); parts && parts->is_array())
        for (const Json& part : *parts) {
            const Json* text = member(&part, "text");
            const Json* thought = member(&part, "thought");
            // Parts marked as thought are the model's reasoning and must not mix with the answer.
            if (!text || !text->is_string() || (thought && thought->is_boolean() && thought->get<bool>())) continue;
            answer.text += QString::fromStdString(text->get_ref<const std::string&>());
            answer.any_text = true;
        }
    // Only the last response of a stream carries the finish reason.
    if (const QString finish = text_of(first, "finishReason"); !finish.isEmpty()) {
        answer.stop = finish;
        answer.complete = true;
    }
}

// A refusal may carry the part of the answer written before it, and a cut answer is
// broken JSON: the ending is read before any text.
QString claude_answer_text(const StreamedAnswer& answer) {
    const QString& stop = answer.stop;
    if (stop == QLatin1String("max_tokens") || stop == QLatin1String("model_context_window_exceeded")) throw cut_short();
    if (stop == QLatin1String("refusal"))
        throw Declined(answer.stop_category.isEmpty() ? stop : stop + QStringLiteral(": ") + answer.stop_category);
    if (stop == QLatin1String("schema_enforcement_failed"))
        throw Failure(QStringLiteral("the answer did not keep to the asked form"));
    return finished_text(answer);
}

QString gemini_answer_text(const StreamedAnswer& answer) {
    // A block is reported before the finish reason is considered.
    if (!answer.blocked.isEmpty()) throw Declined(answer.blocked);
    const QString& finish = answer.stop;
    if (finish == QLatin1String("MAX_TOKENS")) throw cut_short();
    // Any other reason, including one not known here, counts as declined. An empty one goes on to
    // finished_text, which decides by whether the answer is complete.
    if (!finish.isEmpty() && finish != QLatin1String("STOP") && finish != QLatin1String("FINISH_REASON_UNSPECIFIED"))
        throw Declined(finish);
    return finished_text(answer);
}

QString service_error_message(const QByteArray& body) {
    // A body that is not JSON gives a discarded value, in which member() finds nothing, so the
    // result is empty rather than an exception.
    const Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return text_of(member(&parsed, "error"), "message");
}

QString without_key(QString text, const QString& key) {
    // Replacing an empty text would insert the marker between all characters.
    if (!key.isEmpty()) text.replace(key, QStringLiteral("[key]"));
    return text;
}

}  // namespace quillory
