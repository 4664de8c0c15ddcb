#pragma once
// The answer text in a service's reply body, read as the services document their answers:
// the text of every text block or part in order, past thinking; or why there is none.

#include "core/failure.h"

#include <QByteArray>
#include <QString>

namespace quillory {

// The service would not answer: it refused, or its filters blocked the prompt or the answer.
// The reason is the service's own word for it ("refusal", "SAFETY", "PROHIBITED_CONTENT").
class Declined : public Failure {
public:
    explicit Declined(const QString& reason) : Failure(QStringLiteral("declined to answer (%1)").arg(reason)) {}
};

// The joined text of a Messages API reply: its "text" blocks in order, every other block
// ("thinking", "redacted_thinking", …) passed over. Throws Failure "the answer was cut short
// at the token limit" for stop_reason "max_tokens" or "model_context_window_exceeded",
// Declined for "refusal" (reason "refusal", or "refusal: " and the category of stop_details
// when it names one), and Failure when the body is no JSON or holds no text.
QString claude_answer_text(const QByteArray& body);

// The joined text of a generateContent reply: the "text" of every part of the first
// candidate that is not a thought. Throws Declined for promptFeedback.blockReason or a
// finishReason other than STOP (reason as the service writes it), the cut-short Failure for
// finishReason MAX_TOKENS, and Failure when the body is no JSON or holds no text.
QString gemini_answer_text(const QByteArray& body);

// The message of a refused request's body: both services write {"error": {"message": …}}.
// "" when the body holds none.
QString service_error_message(const QByteArray& body);

}  // namespace quillory
