#pragma once
// The answer of a service, read from its stream of server-sent events as the services
// document them: the text of every text block or part in order, past thinking; how the
// answer ended; or why there is none.

#include "core/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace quillory {

// The service would not answer: it refused, or its filters blocked the prompt or the answer.
// The reason is the service's own word for it ("refusal", "SAFETY", "PROHIBITED_CONTENT").
class Declined : public Failure {
public:
    explicit Declined(const QString& reason)
        : Failure(QStringLiteral("declined to answer (%1)").arg(reason)), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// One event of a server-sent event stream: its "event" field and its data lines joined.
struct ServerEvent {
    QByteArray name;
    QByteArray data;
};

// Cuts the bytes of an event stream into events however the bytes arrive: lines end in LF,
// CR LF or CR, "data" lines join with LF, comment lines and other fields are passed over.
class EventStreamReader {
public:
    QList<ServerEvent> feed(QByteArrayView bytes);

private:
    void take_line(QList<ServerEvent>& out);
    QByteArray line_, name_, data_;
    bool has_data_ = false, after_cr_ = false;
};

// What an answer's events said so far.
struct StreamedAnswer {
    QString text;                    // the text blocks or parts, in order
    bool any_text = false;
    QString stop;                    // stop_reason or finishReason, as the service wrote it
    QString stop_category;           // a refusal's category, when the service names one
    QString blocked;                 // Gemini's promptFeedback.blockReason
    bool complete = false;           // the service said the answer is whole
    QString error_type, error_message;  // an error event in the middle of the stream
};

// Reads one event of a Messages API stream: text_delta of text blocks (thinking and every
// other block passed over), message_delta's stop reason, message_stop, an error event.
// Throws Failure when an event's data is no JSON.
void read_claude_event(const ServerEvent& event, StreamedAnswer& answer);

// Reads one event of a streamGenerateContent stream: each a GenerateContentResponse whose
// first candidate's parts that are not thoughts add text; finishReason and blockReason kept.
void read_gemini_event(const ServerEvent& event, StreamedAnswer& answer);

// The text of a finished answer. Throws the cut-short Failure for stop reason "max_tokens",
// "model_context_window_exceeded" or finishReason MAX_TOKENS; Declined for a refusal, a
// blocked prompt or a finishReason other than STOP (reason as the service writes it);
// Failure when the stream ended before the service said it was whole, or holds no text.
QString claude_answer_text(const StreamedAnswer& answer);
QString gemini_answer_text(const StreamedAnswer& answer);

// The message of a refused request's body: both services write {"error": {"message": …}}.
// "" when the body holds none.
QString service_error_message(const QByteArray& body);

// The text with every occurrence of the key taken out: a service may repeat the key in its
// messages or answers, and none of them may carry it into a log line or a file.
QString without_key(QString text, const QString& key);

}  // namespace quillory
