#pragma once
// A local imitation of both AI services for tests and benchmarks: HTTPS on 127.0.0.1 with a
// certificate made for the run, answers streamed as server-sent events in the shapes the
// services document, at a set speed, with busy answers, dropped or merged names as asked.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace testsupport {

// A CA, a second CA that nothing trusts, a server certificate for 127.0.0.1 and localhost,
// and one that the first CA issued for another host name; made by the openssl command.
struct TestCertificates {
    QTemporaryDir dir;
    QString ca, other_ca, server_cert, server_key, wrong_host_cert;
    QString error;  // why they could not be made
};
std::unique_ptr<TestCertificates> make_test_certificates();

struct ImitationRequest {
    QByteArray request_line;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

// What goes back for one request: the head, then the body's pieces, each at its time.
struct ImitationReply {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray content_type = "text/event-stream";
    QList<QPair<QByteArray, QByteArray>> headers;
    QList<QByteArray> pieces;
    QList<int> due_ms;  // when each piece goes, from the request on; empty: all at once
    enum Mode { Answer, SilentAfterRequest } mode = Answer;
};

// How the imitated model answers a request for names.
struct ModelSettings {
    double tokens_per_second = 0;  // 0: the whole answer at once
    int first_token_ms = 0;
    int thinking_tokens = 0;
    QList<int> busy{};               // the statuses of the first requests, one each: 429, 500, 503, 529
    QByteArray retry_after{};        // with a busy 429: the header (Claude) or the retryDelay seconds (Gemini)
    bool spending_limit = false;   // a busy 429 says the spending limit is reached
    QSet<int> dropped{};             // track numbers left out of the first answer that asks for them
    QSet<int> merged{};              // track numbers whose name takes in the next one's, in the first answer
    bool drop_always = false;      // the dropped numbers stay out of every answer
    bool echo_key = false;         // every request is refused with a message that repeats its key
};

// The model's name for track n, and how the test tells which track a name belongs to.
QString imitation_name(int n);

// The body of a Messages API stream for a whole message ({"content": [...], "stop_reason"…}),
// each block's text in pieces of at most `piece` characters; and of a Gemini stream for
// whole responses, one event each.
QList<QByteArray> claude_events(const nlohmann::ordered_json& message, int piece = 1 << 30);
QList<QByteArray> gemini_events(const QList<nlohmann::ordered_json>& responses);

class AiImitation : public QThread {
public:
    AiImitation(const QString& cert_path, const QString& key_path);
    ~AiImitation() override;
    void set_model(const ModelSettings& settings);
    // Answers every request in place of the model.
    void set_handler(std::function<ImitationReply(const ImitationRequest&)> handler);
    // Connections accepted from now on never start the TLS handshake.
    void set_silent_handshake(bool silent) { silent_handshake_ = silent; }
    QString url() const;
    int connections() const { return connections_; }
    QList<ImitationRequest> requests() const;

protected:
    void run() override;

private:
    ImitationReply reply_to(const ImitationRequest& request);
    ImitationReply model_reply(const ImitationRequest& request, int index);

    QString cert_path_, key_path_;
    std::promise<quint16> ready_;
    quint16 port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> silent_handshake_{false};
    mutable std::mutex mutex_;
    ModelSettings model_;
    std::function<ImitationReply(const ImitationRequest&)> handler_;
    QList<ImitationRequest> requests_;
    QSet<int> answered_once_;
    int busy_from_ = 0;  // the first request that the busy statuses count from  // numbers already asked for, so a setting acts on the first answer only
};

}  // namespace testsupport
