/*
 * Runs a local HTTPS server on its own thread that imitates two streaming AI services, and makes
 * the throwaway certificates it serves with. A request arrives in the Listener, which collects it
 * whole and passes it to AiImitation::reply_to; that records it and gets the reply from the test's
 * handler or, if none is set, from model_reply. The reply then goes back through Listener::send,
 * at once or piece by piece at set times. The settings, the handler and the request list are
 * shared between the test's thread and the server's, so they are touched under mutex_. set_model
 * also removes the handler, so a handler has to be set after it.
 */
#include "ai_imitation.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QElapsedTimer>

namespace testsupport {

namespace {

using Json = nlohmann::ordered_json;

// Runs one openssl command inside `dir`, so the file names in `args` can be relative. Failing to
// start, running past 60 seconds, crashing and a non-zero exit code all count as failure, and only
// then is *error written, with the command and what it printed to stderr.
bool openssl(const QString& dir, const QStringList& args, QString* error) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("openssl", args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = "openssl " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

void write_text(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// One named server-sent event. dump() without an indent gives a single line and escapes line
// breaks inside strings, so the JSON cannot end the event early; the blank line ends it.
QByteArray sse(const QByteArray& event, const Json& data) {
    return "event: " + event + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

// This stream has no event names and ends its lines with CRLF, unlike sse().
QByteArray gemini_sse(const Json& data) { return "data: " + QByteArray::fromStdString(data.dump()) + "\r\n\r\n"; }

// The text in pieces of `size` code units at most, never cutting a surrogate pair.
QStringList pieces_of(const QString& text, int size) {
    // `size` must be at least 1, or the loop would not advance. An empty text gives no pieces.
    QStringList out;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min<qsizetype>(size, text.size() - at);
        // A cut between the halves of a pair moves one unit on, so such a piece has size + 1
        // units. With size 4, "abc" followed by an emoji and "d" gives a first piece of 5 units,
        // then "d".
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate()) ++n;
        out << text.mid(at, n);
        at += n;
    }
    return out;
}

// The numbered lines of a prompt: the tracks asked for.
QList<int> asked_numbers(const QString& prompt) {
    static const QRegularExpression line(QStringLiteral("^(\\d+)\\. "), QRegularExpression::MultilineOption);
    // Numbered lines before this heading are not tracks asked for, so the search starts at it.
    // Without the heading the whole prompt is searched. Order and repeats are kept, as model_reply
    // merges neighbours.
    const qsizetype start = prompt.indexOf(QStringLiteral("Now transform these tracks:"));
    QList<int> numbers;
    auto it = line.globalMatch(prompt.mid(start < 0 ? 0 : start));
    while (it.hasNext()) numbers << it.next().captured(1).toInt();
    return numbers;
}

}  // namespace

// Builds two unrelated authorities and one server key with two certificates, both signed by the
// first authority. On failure the paths stay unset and `error` says why, so a caller checks
// `error` first. The files lie in the result's own `dir`, so the result has to be kept as long as
// they are read.
std::unique_ptr<TestCertificates> make_test_certificates() {
    auto c = std::make_unique<TestCertificates>();
    const QString d = c->dir.path();
    write_text(d + "/req.cnf",
               "[req]\ndistinguished_name=dn\n[dn]\n"
               "[ca]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
               "subjectKeyIdentifier=hash\n");
    write_text(d + "/good.ext",
               "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
    write_text(d + "/wrong.ext",
               "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:wrong.invalid\n");
    // -nodes leaves the key without a passphrase, so nothing prompts for one while the tests run.
    auto make_ca = [&](const QString& name) {
        return openssl(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".pem",
                           "-days", "3", "-subj", "/CN=Quillory test " + name, "-config", "req.cnf", "-extensions", "ca"},
                       &c->error);
    };
    // Two steps: a signing request made with server.key, then the certificate signed by the "ca"
    // authority. It needs ca.pem, ca.key and server.key to exist already.
    auto sign = [&](const QString& cn, const QString& ext, const QString& out, const QString& serial) {
        return openssl(d, {"req", "-new", "-key", "server.key", "-subj", "/CN=" + cn, "-config", "req.cnf", "-out", out + ".csr"},
                       &c->error) &&
               openssl(d, {"x509", "-req", "-in", out + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", serial,
                           "-days", "3", "-extfile", ext, "-out", out + ".pem"},
                       &c->error);
    };
    // The order matters: sign() reads what make_ca("ca") and genrsa write. The && chain stops at
    // the first failure, so `error` keeps the message of the command that failed.
    const bool ok = make_ca("ca") && make_ca("other") && openssl(d, {"genrsa", "-out", "server.key", "2048"}, &c->error) &&
                    sign("127.0.0.1", "good.ext", "server", "1001") && sign("wrong.invalid", "wrong.ext", "wrong", "1002");
    if (ok) {
        c->ca = d + "/ca.pem";
        c->other_ca = d + "/other.pem";
        c->server_cert = d + "/server.pem";
        c->server_key = d + "/server.key";
        c->wrong_host_cert = d + "/wrong.pem";
    } else if (c->error.isEmpty()) {
        c->error = "openssl failed";
    }
    return c;
}

// The comparison is exact and the Listener stores names in lower case, so `name` has to be given
// in lower case. The first match wins; an absent header gives an empty array.
QByteArray ImitationRequest::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return {};
}

// As long as a real name of a set: with its number and frame some 18 tokens of the answer.
QString imitation_name(int n) { return QStringLiteral("Fake Artist %1 - A Much Longer Song Title Number %1").arg(n); }

// Turns a finished message into the events that would stream it: message_start, ping, then a
// start, deltas and a stop for each content block, and last message_delta and message_stop.
// `piece` is the length of a text delta in UTF-16 units.
QList<QByteArray> claude_events(const Json& message, int piece) {
    QList<QByteArray> out;
    out << sse("message_start", {{"type", "message_start"},
                                 {"message", {{"id", "msg_1"}, {"type", "message"}, {"role", "assistant"},
                                              {"content", Json::array()}, {"stop_reason", nullptr},
                                              {"usage", {{"input_tokens", 100}, {"output_tokens", 1}}}}}});
    out << sse("ping", {{"type", "ping"}});
    int index = 0;
    for (const Json& block : message.value("content", Json::array())) {
        const std::string type = block.value("type", "");
        const bool text = type == "text", thinking = type == "thinking";
        // Text and thinking start empty because their content follows in deltas; left in, a client
        // adding up the deltas would get it twice. A block of another type goes out whole in its
        // start event and has no deltas.
        Json start = block;
        if (text) start["text"] = "";
        if (thinking) start["thinking"] = "";
        out << sse("content_block_start", {{"type", "content_block_start"}, {"index", index}, {"content_block", start}});
        if (text || thinking) {
            const QString whole = QString::fromStdString(block.value(text ? "text" : "thinking", ""));
            for (const QString& p : pieces_of(whole, piece))
                out << sse("content_block_delta",
                           {{"type", "content_block_delta"}, {"index", index},
                            {"delta", text ? Json{{"type", "text_delta"}, {"text", p.toStdString()}}
                                           : Json{{"type", "thinking_delta"}, {"thinking", p.toStdString()}}}});
            if (thinking)
                out << sse("content_block_delta", {{"type", "content_block_delta"}, {"index", index},
                                                   {"delta", {{"type", "signature_delta"}, {"signature", "c2ln"}}}});
        }
        out << sse("content_block_stop", {{"type", "content_block_stop"}, {"index", index}});
        ++index;
    }
    // A message without a stop_reason ends as "end_turn"; one that is given is passed on as it is,
    // null included.
    Json delta = {{"stop_reason", message.value("stop_reason", Json("end_turn"))}, {"stop_sequence", nullptr}};
    if (message.contains("stop_details")) delta["stop_details"] = message["stop_details"];
    out << sse("message_delta", {{"type", "message_delta"}, {"delta", delta}, {"usage", {{"output_tokens", 10}}}});
    out << sse("message_stop", {{"type", "message_stop"}});
    return out;
}

QList<QByteArray> gemini_events(const QList<Json>& responses) {
    QList<QByteArray> out;
    for (const Json& response : responses) out << gemini_sse(response);
    return out;
}

// Waits until run() has bound its port, so url() can be used as soon as the object exists. run()
// sets the value even when listening fails; the port is then 0.
AiImitation::AiImitation(const QString& cert_path, const QString& key_path) : cert_path_(cert_path), key_path_(key_path) {
    start();
    port_ = ready_.get_future().get();
}

// The Listener lives on run()'s stack and refers to members of this object, so the thread has to
// be finished before they are destroyed. quit() ends its event loop and wait() blocks until run()
// has returned.
AiImitation::~AiImitation() {
    quit();
    wait();
}

// Starts a fresh scenario but keeps the recorded requests. The busy list is counted from here:
// after 3 requests busy_from_ is 3, so the next request, with index 3, takes the first busy
// status.
void AiImitation::set_model(const ModelSettings& settings) {
    std::lock_guard lock(mutex_);
    model_ = settings;
    handler_ = nullptr;
    answered_once_.clear();
    busy_from_ = static_cast<int>(requests_.size());
}

// An empty function brings the model's own answers back.
void AiImitation::set_handler(std::function<ImitationReply(const ImitationRequest&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

QString AiImitation::url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

QList<ImitationRequest> AiImitation::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Called on the server's thread. Index and entry are taken under one lock, so the index is the
// request's place in requests(). The handler is copied and run after the lock is released, so it
// may call requests() or set_handler() itself; model_reply takes the same mutex again.
ImitationReply AiImitation::reply_to(const ImitationRequest& request) {
    std::function<ImitationReply(const ImitationRequest&)> handler;
    int index = 0;
    {
        std::lock_guard lock(mutex_);
        index = static_cast<int>(requests_.size());
        requests_.append(request);
        handler = handler_;
    }
    return handler ? handler(request) : model_reply(request, index);
}

// Answers as the model would: first the refusals that the settings ask for, then the names for the
// numbered tracks of the prompt, cut into timed pieces. `index` is the request's place in the list
// of all requests.
ImitationReply AiImitation::model_reply(const ImitationRequest& request, int index) {
    const bool claude = request.request_line.contains("/v1/messages");
    // Parsing without exceptions: a body that is not JSON leaves the prompt empty, and the answer
    // is then an empty list of names.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    QString prompt;
    if (!body.is_discarded()) {
        if (claude && body.contains("messages")) prompt = QString::fromStdString(body["messages"][0].value("content", ""));
        if (!claude && body.contains("contents"))
            prompt = QString::fromStdString(body["contents"][0]["parts"][0].value("text", ""));
    }
    std::unique_lock lock(mutex_);
    const ModelSettings model = model_;
    ImitationReply reply;
    // Comes before the busy list, so with echo_key set each request is refused this way, with the
    // key it sent repeated in the error message.
    if (model.echo_key) {
        const QByteArray key = request.header(claude ? "x-api-key" : "x-goog-api-key");
        reply.status = claude ? 401 : 400;
        reply.reason = claude ? "Unauthorized" : "Bad Request";
        reply.content_type = "application/json";
        reply.pieces << QByteArray::fromStdString(
            Json{{"error", {{"type", "authentication_error"}, {"message", ("invalid x-api-key: " + key).toStdString()}}}}.dump());
        return reply;
    }
    // With busy {429, 503} the first request after set_model gets 429, the second 503, and the
    // third a real answer. A refused request returns before answered_once_ is touched, so its
    // tracks still count as asked for the first time later.
    if (index - busy_from_ < model.busy.size()) {
        const int status = model.busy.at(index - busy_from_);
        reply.status = status;
        reply.reason = status == 429 ? "Too Many Requests" : status == 529 ? "Overloaded" : status == 503 ? "Service Unavailable"
                                                                                                          : "Internal Server Error";
        reply.content_type = "application/json";
        Json error = {{"type", status == 429 ? "rate_limit_error" : "overloaded_error"}, {"message", reply.reason.toStdString()}};
        if (status == 429 && model.spending_limit) error["details"] = {{"error_code", "enforced_spend_limit_reached"}};
        // The two services tell the wait differently: one in a retry-after header, the other in
        // the error body as a duration, where "7" becomes "7s".
        if (status == 429 && !model.retry_after.isEmpty()) {
            if (claude) reply.headers << QPair<QByteArray, QByteArray>{"retry-after", model.retry_after};
            else error["details"] = Json::array({{{"@type", "type.googleapis.com/google.rpc.RetryInfo"},
                                                  {"retryDelay", (model.retry_after + "s").toStdString()}}});
        }
        reply.pieces << QByteArray::fromStdString(Json{{"type", "error"}, {"error", error}}.dump());
        return reply;
    }
    const QList<int> numbers = asked_numbers(prompt);
    Json names = Json::array();
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int n = numbers.at(i);
        const bool first = !answered_once_.contains(n);
        // Marked before the drop below, so a dropped number is left out the first time and
        // answered when asked again, unless drop_always is set.
        answered_once_.insert(n);
        if (model.dropped.contains(n) && (first || model.drop_always)) continue;
        QString name = imitation_name(n);
        // Merging puts two names into one entry and skips the second number. For tracks 1, 2, 3
        // with 1 merged, the answer has entries 1 and 3, and entry 1 holds the names of 1 and 2.
        // It happens only the first time a number is asked and needs a following number to merge
        // with.
        if (first && model.merged.contains(n) && i + 1 < numbers.size()) {
            name += " - " + imitation_name(numbers.at(i + 1));
            answered_once_.insert(numbers.at(++i));
        }
        names.push_back({{"n", n}, {"name", name.toStdString()}});
    }
    // The shared state is done with; the rest works on the local copy of the settings.
    lock.unlock();
    const QString answer = QString::fromStdString(Json{{"names", names}}.dump());
    // A token is some four characters of the answer.
    const QStringList tokens = pieces_of(answer, 4);
    // At 50 tokens per second the gap is 20 ms, so with first_token_ms 200 the pieces fall due at
    // 200, 220, 240 and so on. A rate of 0 makes all of them due at first_token_ms.
    const double gap = model.tokens_per_second > 0 ? 1000.0 / model.tokens_per_second : 0;
    int token = 0;
    // Each call moves on to the next token's time, so it has to be called once per timed piece, in
    // sending order.
    auto due = [&] { return static_cast<int>(model.first_token_ms + gap * token++); };
    if (claude) {
        // Only message_start and ping are taken from here; the blocks follow below with their own
        // times.
        reply.pieces << claude_events(Json{{"content", Json::array()}, {"stop_reason", "end_turn"}}).mid(0, 2);
        reply.due_ms << 0 << 0;
        auto add = [&](const QByteArray& piece, int at) {
            reply.pieces << piece;
            reply.due_ms << at;
        };
        int text_block = 0;
        if (model.thinking_tokens > 0) {
            add(sse("content_block_start", {{"type", "content_block_start"}, {"index", 0},
                                            {"content_block", {{"type", "thinking"}, {"thinking", ""}}}}), 0);
            for (int t = 0; t < model.thinking_tokens; ++t)
                add(sse("content_block_delta", {{"type", "content_block_delta"}, {"index", 0},
                                                {"delta", {{"type", "thinking_delta"}, {"thinking", "hmm "}}}}), due());
            add(sse("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}}), due());
            text_block = 1;
        }
        // Due at 0, yet it does not overtake the thinking: send() goes strictly in order, so 0
        // means right after the piece before it.
        add(sse("content_block_start", {{"type", "content_block_start"}, {"index", text_block},
                                        {"content_block", {{"type", "text"}, {"text", ""}}}}), 0);
        for (const QString& t : tokens)
            add(sse("content_block_delta", {{"type", "content_block_delta"}, {"index", text_block},
                                            {"delta", {{"type", "text_delta"}, {"text", t.toStdString()}}}}), due());
        // Taken once and shared, so the three closing events go out together, one gap after the
        // last token.
        const int end = due();
        add(sse("content_block_stop", {{"type", "content_block_stop"}, {"index", text_block}}), end);
        add(sse("message_delta", {{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}, {"stop_sequence", nullptr}}},
                                  {"usage", {{"output_tokens", tokens.size()}}}}), end);
        add(sse("message_stop", {{"type", "message_stop"}}), end);
    } else {
        auto part = [](const QString& text, bool thought) {
            Json p = {{"text", text.toStdString()}};
            if (thought) p["thought"] = true;
            return p;
        };
        auto response = [](const Json& p) {
            return Json{{"candidates", Json::array({{{"content", {{"parts", Json::array({p})}, {"role", "model"}}}, {"index", 0}}})},
                        {"modelVersion", "imitation"}};
        };
        for (int t = 0; t < model.thinking_tokens; ++t) {
            reply.pieces << gemini_sse(response(part("hmm ", true)));
            reply.due_ms << due();
        }
        for (qsizetype t = 0; t < tokens.size(); ++t) {
            Json r = response(part(tokens.at(t), false));
            // The finish reason and token count ride on the last text piece, as this stream has no
            // closing event. There is always a last piece: even an empty list, {"names":[]}, has
            // 12 characters and so gives 3 pieces.
            if (t + 1 == tokens.size()) {
                r["candidates"][0]["finishReason"] = "STOP";
                r["usageMetadata"] = {{"candidatesTokenCount", tokens.size()}};
            }
            reply.pieces << gemini_sse(r);
            reply.due_ms << due();
        }
    }
    return reply;
}

namespace {

// The TLS server itself. It answers one request at a time on the thread that made it, so a handler
// that blocks holds up the other connections too.
class Listener : public QTcpServer {
public:
    Listener(QSslCertificate cert, QSslKey key, std::atomic<int>& connections, const std::atomic<bool>& silent,
             std::function<ImitationReply(const ImitationRequest&)> answer)
        : cert_(std::move(cert)), key_(std::move(key)), connections_(connections), silent_(silent),
          answer_(std::move(answer)) {}

protected:
    void incomingConnection(qintptr fd) override {
        // Counted before the TLS handshake, so connections that never get as far as a request are
        // included.
        ++connections_;
        auto* socket = new QSslSocket(this);
        // When silent, the connection stays open but the handshake is never answered, which leaves
        // the client waiting. The socket is then freed with the Listener, its parent.
        if (!socket->setSocketDescriptor(fd) || silent_) return;
        socket->setLocalCertificate(cert_);
        socket->setPrivateKey(key_);
        // A request may arrive in several reads, so the bytes are kept between the calls, one
        // buffer per connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            ImitationRequest r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            r.request_line = lines.value(0).trimmed();
            qsizetype length = 0;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
                r.headers.append({name, value});
                if (name == "content-length") length = value.toLongLong();
            }
            // The 4 is the blank line after the headers. With 100 bytes before it and a
            // content-length of 20, nothing is answered until 124 bytes are there. Without that
            // header the body counts as empty.
            if (buffer->size() < end + 4 + length) return;
            r.body = buffer->mid(end + 4, length);
            buffer->clear();
            send(socket, answer_(r));
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    // Writes the status line, headers and body, then closes. No length is announced, so closing
    // the connection is what tells the client that the body is complete. SilentAfterRequest writes
    // nothing and leaves the connection open.
    static void send(QSslSocket* socket, const ImitationReply& reply) {
        if (reply.mode == ImitationReply::SilentAfterRequest) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason +
                          "\r\nContent-Type: " + reply.content_type + "\r\n";
        for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // No times given: the whole body goes out at once. disconnectFromHost() still sends what
        // is waiting to be written before it closes.
        if (reply.due_ms.isEmpty()) {
            socket->write(reply.pieces.join());
            socket->disconnectFromHost();
            return;
        }
        // Every piece at its time, looked at every few milliseconds.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto next = std::make_shared<qsizetype>(0);
        // The timer belongs to the socket, so a client that hangs up early ends the sending too.
        // The reply is captured by value because it has to outlive this call.
        auto* tick = new QTimer(socket);
        connect(tick, &QTimer::timeout, socket, [socket, clock, next, reply, tick] {
            QByteArray due;
            while (*next < reply.pieces.size() && reply.due_ms.value(*next) <= clock->elapsed()) due += reply.pieces.at((*next)++);
            // Pieces that fell due since the last tick go out in one write. A piece beyond the end
            // of due_ms has time 0 and follows directly after the one before.
            if (!due.isEmpty()) socket->write(due);
            if (*next == reply.pieces.size()) {
                tick->stop();
                socket->disconnectFromHost();
            }
        });
        tick->start(5);
    }

    QSslCertificate cert_;
    QSslKey key_;
    std::atomic<int>& connections_;
    const std::atomic<bool>& silent_;
    std::function<ImitationReply(const ImitationRequest&)> answer_;
};

}  // namespace

// The Listener is made here and not in the constructor, so that its sockets and timers belong to
// this thread and are served by exec().
void AiImitation::run() {
    QFile cert_file(cert_path_), key_file(key_path_);
    cert_file.open(QIODevice::ReadOnly);
    key_file.open(QIODevice::ReadOnly);
    Listener listener(QSslCertificate(&cert_file, QSsl::Pem), QSslKey(&key_file, QSsl::Rsa, QSsl::Pem), connections_, silent_handshake_,
                      [this](const ImitationRequest& r) { return reply_to(r); });
    // Port 0 lets the system pick a free one, so several servers can run side by side.
    const bool listening = listener.listen(QHostAddress::LocalHost, 0);
    ready_.set_value(listening ? listener.serverPort() : 0);
    if (listening) exec();
}

}  // namespace testsupport
