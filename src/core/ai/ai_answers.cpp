/*
 * Turns a service's raw reply body into the answer text, or into an exception that says why there
 * is none. Both readers take the same path: parse_body rejects broken JSON, the fields that tell
 * how the answer ended come next, and joined_texts gathers the text last. Fields are looked up
 * through member and text_of, which treat a missing or wrongly typed one as absent, so a reply of
 * an unexpected shape ends in a Failure rather than a type error from nlohmann.
 */
#include "core/ai/ai_answers.h"

#include <nlohmann/json.hpp>

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

// Takes null and passes it on, so calls can be nested and the first missing step makes the whole
// chain null. The pointer leads into the parsed value and is good only while that value lives.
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

Json parse_body(const QByteArray& body) {
    // The last argument turns exceptions off: a syntax error comes back as a discarded value,
    // tested next.
    Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (parsed.is_discarded()) throw Failure(QStringLiteral("the service's answer is not valid JSON"));
    return parsed;
}

Failure cut_short() { return Failure(QStringLiteral("the answer was cut short at the token limit")); }

// The texts of the array's elements that pass, joined in order; a Failure when none does.
template <class Passes>
QString joined_texts(const Json* elements, Passes passes) {
    QString joined;
    // Records that an element passed, not that it held characters: a lone block with the text ""
    // returns "" without a Failure.
    bool any = false;
    if (elements && elements->is_array())
        for (const Json& element : *elements) {
            const Json* text = member(&element, "text");
            if (!text || !text->is_string() || !passes(element)) continue;
            joined += QString::fromStdString(text->get_ref<const std::string&>());
            any = true;
        }
    if (!any) throw Failure(QStringLiteral("the service's answer has no text"));
    return joined;
}

}  // namespace

// A refusal may carry the part of the answer written before it, and a cut answer is
// broken JSON: the ending is read before any text.
QString claude_answer_text(const QByteArray& body) {
    const Json parsed = parse_body(body);
    const QString stop = text_of(&parsed, "stop_reason");
    if (stop == QLatin1String("max_tokens") || stop == QLatin1String("model_context_window_exceeded")) throw cut_short();
    if (stop == QLatin1String("refusal")) {
        const QString category = text_of(member(&parsed, "stop_details"), "category");
        throw Declined(category.isEmpty() ? stop : stop + QStringLiteral(": ") + category);
    }
    return joined_texts(member(&parsed, "content"),
                        [](const Json& block) { return text_of(&block, "type") == QLatin1String("text"); });
}

QString gemini_answer_text(const QByteArray& body) {
    const Json parsed = parse_body(body);
    const QString blocked = text_of(member(&parsed, "promptFeedback"), "blockReason");
    if (!blocked.isEmpty() && blocked != QLatin1String("BLOCK_REASON_UNSPECIFIED")) throw Declined(blocked);
    const Json* candidates = member(&parsed, "candidates");
    // front() on an empty array is undefined, hence the check before it. Without a candidate,
    // first is null, finish stays empty and joined_texts raises the Failure.
    const Json* first = candidates && candidates->is_array() && !candidates->empty() ? &candidates->front() : nullptr;
    const QString finish = text_of(first, "finishReason");
    if (finish == QLatin1String("MAX_TOKENS")) throw cut_short();
    // MAX_TOKENS has to be tested before this line, which would report it as Declined. A missing
    // finishReason counts as a normal end.
    if (!finish.isEmpty() && finish != QLatin1String("STOP") && finish != QLatin1String("FINISH_REASON_UNSPECIFIED"))
        throw Declined(finish);
    return joined_texts(member(member(first, "content"), "parts"), [](const Json& part) {
        const Json* thought = member(&part, "thought");
        return !(thought && thought->is_boolean() && thought->get<bool>());
    });
}

QString service_error_message(const QByteArray& body) {
    // Broken JSON raises nothing here: a discarded value is no object, so the result is "" and
    // post can still report the HTTP status.
    const Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return text_of(member(&parsed, "error"), "message");
}

}  // namespace quillory
