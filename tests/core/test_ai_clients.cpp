// The two HTTPS clients against a real TLS server on 127.0.0.1, with a test CA
// and server certificates made by the openssl command for this run only.
#include "core/ai/ai_clients.h"
#include "core/ai/ai_prompt.h"
#include "core/failure.h"
#include "core/jobs/preview_job.h"
#include "core/names/name_dispatcher.h"
#include "core/support/random_source.h"
#include "core/support/resource_folder.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

using namespace quillory;
using testsupport::ScopedEnv;
using testsupport::write_file;
using Json = nlohmann::ordered_json;

namespace {

// ---- certificates ---------------------------------------------------------------

struct Certificates {
    QTemporaryDir dir;
    QString ca, other_ca, server_cert, server_key, wrong_host_cert;
    QString error;
};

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

// A CA, a second CA that nothing trusts, a server certificate for 127.0.0.1 and
// localhost, and one issued by the trusted CA for another host name.
Certificates* make_certificates() {
    auto* c = new Certificates;
    const QString d = c->dir.path();
    write_file(d + "/req.cnf",
               "[req]\ndistinguished_name=dn\n[dn]\n"
               "[ca]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
               "subjectKeyIdentifier=hash\n");
    write_file(d + "/good.ext",
               "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
    write_file(d + "/wrong.ext",
               "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:wrong.invalid\n");
    auto make_ca = [&](const QString& name) {
        return openssl(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".pem",
                           "-days", "3", "-subj", "/CN=Quillory test " + name, "-config", "req.cnf", "-extensions", "ca"},
                       &c->error);
    };
    auto sign = [&](const QString& cn, const QString& ext, const QString& out, const QString& serial) {
        return openssl(d, {"req", "-new", "-key", "server.key", "-subj", "/CN=" + cn, "-config", "req.cnf", "-out", out + ".csr"},
                       &c->error) &&
               openssl(d, {"x509", "-req", "-in", out + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", serial,
                           "-days", "3", "-extfile", ext, "-out", out + ".pem"},
                       &c->error);
    };
    const bool ok = make_ca("ca") && make_ca("other") && openssl(d, {"genrsa", "-out", "server.key", "2048"}, &c->error) &&
                    sign("127.0.0.1", "good.ext", "server", "1001") && sign("wrong.invalid", "wrong.ext", "wrong", "1002");
    if (ok) {
        c->ca = d + "/ca.pem";
        c->other_ca = d + "/other.pem";
        c->server_cert = d + "/server.pem";
        c->server_key = d + "/server.key";
        c->wrong_host_cert = d + "/wrong.pem";
    }
    return c;
}

// ---- the server -----------------------------------------------------------------

struct Canned {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    // Trickle: the whole answer announced, then one byte of it every 100 ms.
    enum Mode { Answer, SilentAfterRequest, SilentBeforeHandshake, Trickle } mode = Answer;
};

struct Received {
    QByteArray request_line;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return {};
    }
};

class Listener : public QTcpServer {
public:
    Listener(QSslCertificate cert, QSslKey key, std::function<void(qintptr)> on_accept)
        : cert_(std::move(cert)), key_(std::move(key)), on_accept_(std::move(on_accept)) {}
    std::function<Canned()> canned;
    std::function<void(Received)> record;

protected:
    void incomingConnection(qintptr fd) override {
        on_accept_(fd);
        const Canned reply = canned();
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(fd)) return;
        if (reply.mode == Canned::SilentBeforeHandshake) return;
        socket->setLocalCertificate(cert_);
        socket->setPrivateKey(key_);
        auto* buffer = new QByteArray;
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer, reply] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            Received r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            r.request_line = lines.value(0).trimmed();
            qsizetype length = 0;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
                r.headers.append({name, value});
                if (name == "content-length") length = value.toLongLong();
            }
            if (buffer->size() < end + 4 + length) return;
            r.body = buffer->mid(end + 4, length);
            buffer->clear();
            record(r);
            if (reply.mode == Canned::SilentAfterRequest) return;
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason +
                                    "\r\nContent-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            if (reply.mode == Canned::Trickle) {
                socket->write(head);
                auto* drip = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                connect(drip, &QTimer::timeout, socket, [socket, sent, body = reply.body] {
                    if (*sent < body.size()) socket->write(body.mid((*sent)++, 1));
                });
                drip->start(100);
                return;
            }
            socket->write(head + reply.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QSslCertificate cert_;
    QSslKey key_;
    std::function<void(qintptr)> on_accept_;
};

// An HTTPS server on its own thread; it answers every request with the canned reply.
class TestServer : public QThread {
public:
    TestServer(const QString& cert, const QString& key) : cert_path_(cert), key_path_(key) {
        start();
        port_ = ready_.get_future().get();
    }
    ~TestServer() override {
        quit();
        wait();
    }
    void set_reply(const Canned& c) {
        std::lock_guard lock(mutex_);
        canned_ = c;
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }
    int connections() const { return connections_; }
    QList<Received> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

protected:
    void run() override {
        QFile cert_file(cert_path_), key_file(key_path_);
        cert_file.open(QIODevice::ReadOnly);
        key_file.open(QIODevice::ReadOnly);
        Listener listener(QSslCertificate(&cert_file, QSsl::Pem), QSslKey(&key_file, QSsl::Rsa, QSsl::Pem),
                          [this](qintptr) { ++connections_; });
        listener.canned = [this] {
            std::lock_guard lock(mutex_);
            return canned_;
        };
        listener.record = [this](Received r) {
            std::lock_guard lock(mutex_);
            requests_.append(std::move(r));
        };
        const bool listening = listener.listen(QHostAddress::LocalHost, 0);
        ready_.set_value(listening ? listener.serverPort() : 0);
        if (listening) exec();
    }

private:
    QString cert_path_, key_path_;
    std::promise<quint16> ready_;
    quint16 port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    Canned canned_;
    QList<Received> requests_;
};

// The clients run on a job's worker thread; so do they here.
template <class F>
auto on_worker(F f) {
    return std::async(std::launch::async, f).get();
}

QString failure_of(const std::function<Json()>& call) {
    try {
        on_worker(call);
    } catch (const Failure& e) {
        return e.description();
    }
    return QStringLiteral("<no failure>");
}

// JSON string escaping written out by hand, independent of the code under test.
QByteArray ascii_json_string(const QString& s) {
    QByteArray out = "\"";
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '"') out += "\\\"";
        else if (u == '\\') out += "\\\\";
        else if (u == '\n') out += "\\n";
        else if (u < 0x20 || u >= 0x7f) out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        else out += char(u);
    }
    return out + "\"";
}

Json claude_answer(const std::string& text) {
    return Json{{"id", "msg_1"}, {"content", Json::array({Json{{"type", "text"}, {"text", text}}})}};
}

Json gemini_answer(const std::string& text) {
    return Json{{"candidates", Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", text}}})}}}}})}};
}

const QStringList TRACKS = {"Queen - Bohemian Rhapsody", "Đorđe Balašević - Ćaćo \"živ\" 🎵", "Rock &amp; Roll\\Live"};

// The request's settings: its body without the prompt.
Json settings_of(const Received& request) {
    Json body = Json::parse(request.body.toStdString());
    body.erase("messages");
    body.erase("contents");
    return body;
}

// The AI name method over these tracks, as a job runs it on its worker; the swap rules of
// the fallback draw from a stock of one name.
std::optional<QStringList> ai_method(NameMethod method, const QStringList& tracks, const LogFn& log,
                                     const Cancel& cancel = {}) {
    NameStock stock({"Stock - Name"}, {});
    return _generate_names(NameChoice{method}, tracks, tracks, log, stock, cancel);
}

// A name method's log lines, tagged.
struct LogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    LogFn fn() {
        return [this](const QString& message, LogTag tag) {
            std::lock_guard lock(mutex);
            lines.push_back(jobtest::line(log_tag_text(tag), message));
        };
    }
};

}  // namespace

class AiClients : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("openssl").isEmpty()) return;
        certs = make_certificates();
    }
    static void TearDownTestSuite() {
        delete certs;
        certs = nullptr;
    }

    void SetUp() override {
        if (!certs) GTEST_SKIP() << "no openssl command";
        ASSERT_TRUE(certs->error.isEmpty()) << certs->error.toStdString();
        server = std::make_unique<TestServer>(certs->server_cert, certs->server_key);
        ASSERT_NE(server->url(), "https://127.0.0.1:0");
        anthropic_url.emplace("QUILLORY_ANTHROPIC_URL", server->url().toUtf8());
        gemini_url.emplace("QUILLORY_GEMINI_URL", server->url().toUtf8());
        trust(certs->ca);
    }
    void TearDown() override {
        server.reset();
        set_transfer_timeout_for_tests(30000);
        set_answer_deadline_for_tests(90000);
    }

    // Tests choose their own roots: some machines set SSL_CERT_FILE for everything.
    // The next request makes the TLS configuration with them, as a process's first does.
    void trust(const QString& pem) {
        cert_file.reset();
        cert_file.emplace("SSL_CERT_FILE", QFile::encodeName(pem));
        forget_tls_for_tests();
    }

    static inline Certificates* certs = nullptr;
    QTemporaryDir home;
    ScopedEnv home_env{"HOME", QFile::encodeName(home.path())};
    ScopedEnv anthropic_key{"ANTHROPIC_API_KEY", "sk-ant-test"};
    ScopedEnv gemini_key{"GEMINI_API_KEY", "AIza&key=1#frag"};
    ScopedEnv anthropic_model{"ANTHROPIC_MODEL", nullptr};
    ScopedEnv gemini_model{"GEMINI_MODEL", nullptr};
    std::optional<ScopedEnv> anthropic_url, gemini_url, cert_file;
    std::unique_ptr<TestServer> server;
};

TEST_F(AiClients, ClaudeSendsTheExactRequestAndReadsAFencedAnswer) {
    write_file(home.path() + "/.config/sablewick-mockup/config.json", R"({"ANTHROPIC_API_KEY": "sk-from-file"})");
    const Json names = Json::array({"Kings - Bohemian Tragedy", "Đura - Ćiribu", "Paper - Scissors"});
    server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("```json\n" + names.dump() + "\n```").dump())});
    ScopedEnv model("ANTHROPIC_MODEL", "claude-test-model");

    rnd::reseed(11);
    const Json result = on_worker([] { return call_claude(TRACKS); });
    EXPECT_EQ(result, names);

    rnd::reseed(11);
    const QByteArray expected_body = "{\"model\": \"claude-test-model\", \"max_tokens\": 4472, \"messages\": [{\"role\": "
                                     "\"user\", \"content\": " + ascii_json_string(build_prompt(TRACKS)) + "}]}";
    const QList<Received> got = server->requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].request_line, "POST /v1/messages HTTP/1.1");
    EXPECT_EQ(got[0].header("x-api-key"), "sk-ant-test");  // the environment wins over the file
    EXPECT_EQ(got[0].header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(got[0].header("content-type"), "application/json");
    EXPECT_EQ(got[0].body, expected_body);
}

TEST_F(AiClients, GeminiSendsTheKeyInAHeaderAndTheExactBody) {
    write_file(home.path() + "/.config/sablewick-mockup/config.json", R"({"GEMINI_MODEL": "gemini-from-file"})");
    const Json names = Json::array({"Dark Straits - Caliphs Of Groove"});
    server->set_reply({200, "OK", QByteArray::fromStdString(gemini_answer(names.dump()).dump())});

    rnd::reseed(12);
    EXPECT_EQ(on_worker([] { return call_gemini(TRACKS); }), names);

    rnd::reseed(12);
    const QByteArray expected_body = "{\"contents\": [{\"parts\": [{\"text\": " + ascii_json_string(build_prompt(TRACKS)) +
                                     "}]}], \"generationConfig\": {\"maxOutputTokens\": 4472}}";
    const QList<Received> got = server->requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].request_line, "POST /v1beta/models/gemini-from-file:generateContent HTTP/1.1");
    EXPECT_EQ(got[0].header("x-goog-api-key"), "AIza&key=1#frag");
    EXPECT_EQ(got[0].header("content-type"), "application/json");
    EXPECT_EQ(got[0].body, expected_body);
}

TEST_F(AiClients, DefaultModels) {
    server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("[]").dump())});
    on_worker([] { return call_claude({"A - B"}); });
    server->set_reply({200, "OK", QByteArray::fromStdString(gemini_answer("[]").dump())});
    on_worker([] { return call_gemini({"A - B"}); });
    const QList<Received> got = server->requests();
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].body.startsWith("{\"model\": \"claude-sonnet-5\", ")) << got[0].body.left(60).toStdString();
    EXPECT_EQ(got[1].request_line, "POST /v1beta/models/gemini-3.8-flash:generateContent HTTP/1.1");
}

// What each request asks of the model, by the model the user chose: the answer's room sized
// to the names, thinking kept small only in a form that model's reference accepts, and no
// temperature (Claude Sonnet 5 refuses one, the Gemini 3 guide asks for the default).
TEST_F(AiClients, RequestsCarryTheBudgetAndThinkingSettingsTheModelAccepts) {
    struct Case { const char* model; Json settings; };
    const QList<Case> claude = {
        {nullptr, Json{{"model", "claude-sonnet-5"}, {"max_tokens", 4472}, {"output_config", {{"effort", "low"}}}}},
        {"claude-sonnet-5-5", Json{{"model", "claude-sonnet-5-5"}, {"max_tokens", 4472}, {"output_config", {{"effort", "low"}}}}},
        {"claude-opus-4-5-20251101",
         Json{{"model", "claude-opus-4-5-20251101"}, {"max_tokens", 4472}, {"output_config", {{"effort", "low"}}}}},
        {"claude-opus-5", Json{{"model", "claude-opus-5"}, {"max_tokens", 4472}, {"output_config", {{"effort", "low"}}}}},
        {"claude-haiku-4-5", Json{{"model", "claude-haiku-4-5"}, {"max_tokens", 4472}}},
        {"claude-sonnet-4-5-20250929", Json{{"model", "claude-sonnet-4-5-20250929"}, {"max_tokens", 4472}}},
        {"claude-sonnet-50", Json{{"model", "claude-sonnet-50"}, {"max_tokens", 4472}}},
    };
    const QList<Case> gemini = {
        {nullptr, Json{{"generationConfig", {{"maxOutputTokens", 4472}, {"thinkingConfig", {{"thinkingLevel", "low"}}}}}}},
        {"gemini-3-pro-preview",
         Json{{"generationConfig", {{"maxOutputTokens", 4472}, {"thinkingConfig", {{"thinkingLevel", "low"}}}}}}},
        {"gemini-3.1-pro-preview",
         Json{{"generationConfig", {{"maxOutputTokens", 4472}, {"thinkingConfig", {{"thinkingLevel", "low"}}}}}}},
        {"gemini-2.5-flash-lite",
         Json{{"generationConfig", {{"maxOutputTokens", 4472}, {"thinkingConfig", {{"thinkingBudget", 1024}}}}}}},
        {"gemini-2.5-pro", Json{{"generationConfig", {{"maxOutputTokens", 4472}, {"thinkingConfig", {{"thinkingBudget", 1024}}}}}}},
        {"gemini-2.0-flash", Json{{"generationConfig", {{"maxOutputTokens", 4472}}}}},
        {"gemini-flash-latest", Json{{"generationConfig", {{"maxOutputTokens", 4472}}}}},
    };
    for (const Case& c : claude) {
        ScopedEnv model("ANTHROPIC_MODEL", c.model);
        server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("[]").dump())});
        on_worker([] { return call_claude(TRACKS); });
        EXPECT_EQ(settings_of(server->requests().last()), c.settings) << (c.model ? c.model : "default");
    }
    for (const Case& c : gemini) {
        ScopedEnv model("GEMINI_MODEL", c.model);
        server->set_reply({200, "OK", QByteArray::fromStdString(gemini_answer("[]").dump())});
        on_worker([] { return call_gemini(TRACKS); });
        EXPECT_EQ(settings_of(server->requests().last()), c.settings) << (c.model ? c.model : "default");
    }
}

// The room grows by 40 tokens a name past 4352 for thinking and the answer's frame, up to the
// smallest output limit among each service's models.
TEST_F(AiClients, TheAnswersRoomFollowsTheNumberOfNamesUpToTheOutputLimit) {
    struct Case { int names; int claude_max_tokens; int gemini_max_output_tokens; };
    const QList<Case> cases = {{1, 4392, 4392}, {100, 8352, 8352}, {1000, 32000, 44352}, {2000, 32000, 65536}};
    for (const Case& c : cases) {
        QStringList names;
        for (int i = 0; i < c.names; ++i) names << QStringLiteral("Artist %1 - Title %1").arg(i);
        server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("[]").dump())});
        on_worker([&] { return call_claude(names); });
        EXPECT_EQ(settings_of(server->requests().last()).at("max_tokens"), c.claude_max_tokens) << c.names;
        server->set_reply({200, "OK", QByteArray::fromStdString(gemini_answer("[]").dump())});
        on_worker([&] { return call_gemini(names); });
        EXPECT_EQ(settings_of(server->requests().last()).at("generationConfig").at("maxOutputTokens"),
                  c.gemini_max_output_tokens)
            << c.names;
    }
}

// Every answer shape that the services document today, through the name method: the
// service's names, or one plain line and the swap rules' names.
TEST_F(AiClients, DocumentedAnswerShapesGiveTheNamesOrOnePlainLine) {
    const std::string names = R"(["Kings - Sober Up", "Adda - Drunk"])";
    const QStringList expected_names = {"Kings - Sober Up", "Adda - Drunk"};
    struct Case { const char* shape; NameMethod method; Json body; std::string line; };
    const std::string cut = "failed: the answer was cut short at the token limit — falling back to auto.";
    const QList<Case> cases = {
        {"thinking blocks first", NameMethod::claude,
         Json{{"content", Json::array({Json{{"type", "thinking"}, {"thinking", "Two parodies."}, {"signature", "c2ln"}},
                                       Json{{"type", "redacted_thinking"}, {"data", "ZW5j"}},
                                       Json{{"type", "text"}, {"text", names}}})},
              {"stop_reason", "end_turn"}},
         ""},
        {"two text blocks", NameMethod::claude,
         Json{{"content", Json::array({Json{{"type", "thinking"}, {"thinking", "…"}, {"signature", "c2ln"}},
                                       Json{{"type", "text"}, {"text", R"(["Kings - Sober Up", )"}},
                                       Json{{"type", "text"}, {"text", R"("Adda - Drunk"])"}}})},
              {"stop_reason", "end_turn"}},
         ""},
        {"cut at max_tokens", NameMethod::claude,
         Json{{"content", Json::array({Json{{"type", "thinking"}, {"thinking", "…"}, {"signature", "c2ln"}},
                                       Json{{"type", "text"}, {"text", R"(["Kings - Sob)"}}})},
              {"stop_reason", "max_tokens"}},
         "warn|Claude " + cut},
        {"cut at the context window", NameMethod::claude,
         Json{{"content", Json::array({Json{{"type", "text"}, {"text", R"(["Kings)"}}})},
              {"stop_reason", "model_context_window_exceeded"}},
         "warn|Claude " + cut},
        {"refused with details", NameMethod::claude,
         Json{{"content", Json::array({Json{{"type", "text"}, {"text", R"(["Kings - Sober Up")"}}})},
              {"stop_reason", "refusal"},
              {"stop_details", {{"type", "refusal"}, {"category", "cyber"}, {"explanation", "Declined."}}}},
         "warn|Claude declined to answer (refusal: cyber) — falling back to auto."},
        {"refused", NameMethod::claude,
         Json{{"content", Json::array()}, {"stop_reason", "refusal"}, {"stop_details", nullptr}},
         "warn|Claude declined to answer (refusal) — falling back to auto."},
        {"thought part first", NameMethod::gemini,
         Json{{"candidates", Json::array({Json{{"content", {{"parts", Json::array({Json{{"text", "**Parodies**"}, {"thought", true}},
                                                                                    Json{{"text", names}}})},
                                                            {"role", "model"}}},
                                               {"finishReason", "STOP"}}})}},
         ""},
        {"two parts", NameMethod::gemini,
         Json{{"candidates",
               Json::array({Json{{"content", {{"parts", Json::array({Json{{"text", R"(["Kings - Sober Up", )"}},
                                                                     Json{{"text", R"("Adda - Drunk"])"}, {"thoughtSignature", "c2ln"}}})},
                                             {"role", "model"}}},
                                 {"finishReason", "STOP"}}})}},
         ""},
        {"cut at MAX_TOKENS", NameMethod::gemini,
         Json{{"candidates", Json::array({Json{{"content", {{"parts", Json::array({Json{{"text", R"(["Kings - So)"}}})}}},
                                               {"finishReason", "MAX_TOKENS"}}})}},
         "warn|Gemini " + cut},
        {"cut while thinking", NameMethod::gemini,
         Json{{"candidates", Json::array({Json{{"content", {{"role", "model"}}}, {"finishReason", "MAX_TOKENS"}}})}},
         "warn|Gemini " + cut},
        {"answer flagged for safety", NameMethod::gemini,
         Json{{"candidates", Json::array({Json{{"finishReason", "SAFETY"},
                                               {"safetyRatings", Json::array({Json{{"category", "HARM_CATEGORY_HARASSMENT"},
                                                                                   {"probability", "HIGH"}}})}}})}},
         "warn|Gemini declined to answer (SAFETY) — falling back to auto."},
        {"answer flagged for recitation", NameMethod::gemini,
         Json{{"candidates", Json::array({Json{{"content", {{"parts", Json::array({Json{{"text", names}}})}}},
                                               {"finishReason", "RECITATION"}}})}},
         "warn|Gemini declined to answer (RECITATION) — falling back to auto."},
        {"prompt blocked", NameMethod::gemini,
         Json{{"promptFeedback", {{"blockReason", "PROHIBITED_CONTENT"}}}, {"usageMetadata", {{"promptTokenCount", 700}}}},
         "warn|Gemini declined to answer (PROHIBITED_CONTENT) — falling back to auto."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        server->set_reply({200, "OK", QByteArray::fromStdString(c.body.dump())});
        LogLines log;
        const auto got = on_worker([&] { return ai_method(c.method, {"Queen - Tipsy", "Abba - Sober"}, log.fn()); });
        ASSERT_TRUE(got.has_value());
        const std::string service = c.method == NameMethod::claude ? "Claude" : "Gemini";
        std::vector<std::string> expected_lines = {"normal|asking " + service + " for fake names..."};
        if (c.line.empty()) {
            EXPECT_EQ(*got, expected_names);
        } else {
            expected_lines.push_back(c.line);
            EXPECT_EQ(got->size(), 2);
            EXPECT_NE(*got, expected_names);
        }
        EXPECT_EQ(log.lines, expected_lines);
    }
}

// A server that sends a byte now and then never leaves a silent gap: the deadline for the
// whole answer ends the wait, with its own line.
TEST_F(AiClients, TricklingAnswerEndsAtTheDeadline) {
    set_transfer_timeout_for_tests(5000);
    set_answer_deadline_for_tests(1500);
    for (const NameMethod method : {NameMethod::claude, NameMethod::gemini}) {
        const Json body = method == NameMethod::claude ? claude_answer(R"(["Kings - Sober Up"])")
                                                       : gemini_answer(R"(["Kings - Sober Up"])");
        Canned trickle{200, "OK", QByteArray::fromStdString(body.dump())};
        trickle.mode = Canned::Trickle;
        server->set_reply(trickle);
        LogLines log;
        const auto got = on_worker([&] { return ai_method(method, {"Queen - Tipsy"}, log.fn()); });
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->size(), 1);
        const std::string service = method == NameMethod::claude ? "Claude" : "Gemini";
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "normal|asking " + service + " for fake names...",
                                 "warn|" + service +
                                     " failed: no complete answer from the service within 1.5 seconds — falling back to auto."}));
    }
}

TEST_F(AiClients, BadAnswersFail) {
    struct Case { QByteArray status_line_reason; int status; QByteArray body; bool gemini; QString expected; };
    const QList<Case> cases = {
        {"Unauthorized", 401, R"({"type": "error", "error": {"type": "authentication_error", "message": "invalid x-api-key"}})",
         false, "HTTP 401 Unauthorized: invalid x-api-key"},
        {"Internal Server Error", 500, R"({"error": {"message": "Overloaded"}})", false,
         "HTTP 500 Internal Server Error: Overloaded"},
        {"Bad Request", 400, R"({"error": {"code": 400, "message": "API key not valid. Please pass a valid API key."}})", true,
         "HTTP 400 Bad Request: API key not valid. Please pass a valid API key."},
        {"Not Found", 404, R"({"error": {"code": 404, "message": "models/gemini-3.8-flash is not found"}})", true,
         "HTTP 404 Not Found: models/gemini-3.8-flash is not found"},
        {"Service Unavailable", 503, "<html>busy</html>", true, "HTTP 503 Service Unavailable"},
        {"Found", 302, "", false, "HTTP 302 Found"},
        {"OK", 200, "not json", false, "the service's answer is not valid JSON"},
        {"OK", 200, R"({"content": [], "stop_reason": "end_turn"})", false, "the service's answer has no text"},
        {"OK", 200, R"({"content": [{"type": "thinking", "thinking": "[\"A - B\"]"}]})", false,
         "the service's answer has no text"},
        {"OK", 200, R"({"content": [{"type": "tool_use", "text": "[]"}, {"text": "[]"}]})", false,
         "the service's answer has no text"},
        {"OK", 200, R"([1, 2])", false, "the service's answer has no text"},
        {"OK", 200, R"({"candidates": [{"content": {"parts": [{"text": 7}]}}]})", true, "the service's answer has no text"},
        {"OK", 200, R"({"candidates": [{"content": {"parts": [{"text": "[]", "thought": true}]}}]})", true,
         "the service's answer has no text"},
        {"OK", 200, R"({"candidates": []})", true, "the service's answer has no text"},
    };
    for (const Case& c : cases) {
        server->set_reply({c.status, c.status_line_reason, c.body});
        const QString got = failure_of([&] { return c.gemini ? call_gemini(TRACKS) : call_claude(TRACKS); });
        EXPECT_EQ(got, c.expected) << c.status;
        EXPECT_FALSE(got.contains("AIza")) << got.toStdString();
    }
}

TEST_F(AiClients, AnswerTextWithASentenceAfterTheArrayFails) {
    server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("[\"A - B\"]\nI hope you like them!").dump())});
    EXPECT_TRUE(failure_of([] { return call_claude(TRACKS); }).startsWith("the answer is not valid JSON"));
    server->set_reply({200, "OK", QByteArray::fromStdString(gemini_answer("```JSON\n[\"A - B\"]\n```").dump())});
    EXPECT_TRUE(failure_of([] { return call_gemini(TRACKS); }).startsWith("the answer is not valid JSON"));
}

TEST_F(AiClients, UntrustedCertificateFails) {
    trust(certs->other_ca);
    server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("[]").dump())});
    const QString claude = failure_of([] { return call_claude(TRACKS); });
    const QString gemini = failure_of([] { return call_gemini(TRACKS); });
    EXPECT_TRUE(claude.contains("SSL")) << claude.toStdString();
    EXPECT_TRUE(gemini.contains("SSL")) << gemini.toStdString();
    EXPECT_FALSE(gemini.contains("AIza")) << gemini.toStdString();
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(AiClients, HostNameMismatchFails) {
    server.reset();
    server = std::make_unique<TestServer>(certs->wrong_host_cert, certs->server_key);
    ScopedEnv url("QUILLORY_ANTHROPIC_URL", server->url().toUtf8());
    server->set_reply({200, "OK", QByteArray::fromStdString(claude_answer("[]").dump())});
    const QString got = failure_of([] { return call_claude(TRACKS); });
    EXPECT_TRUE(got.contains("host name")) << got.toStdString();
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(AiClients, SilentServerFailsAfterTheTimeLimit) {
    set_transfer_timeout_for_tests(700);
    for (const auto mode : {Canned::SilentBeforeHandshake, Canned::SilentAfterRequest}) {
        Canned silent;
        silent.mode = mode;
        server->set_reply(silent);
        EXPECT_EQ(failure_of([] { return call_claude(TRACKS); }), "no answer from the service within 0.7 seconds") << mode;
        EXPECT_EQ(failure_of([] { return call_gemini(TRACKS); }), "no answer from the service within 0.7 seconds") << mode;
    }
    EXPECT_EQ(server->connections(), 4);
}

// A service that never answers: the user's cancel ends the request, the names fall back to
// the swap rules and the job goes on. Only the cancel can end it within the test's waits; the
// deadline, just past them, only makes sure that a failed wait does not leave the test
// blocked on its request.
TEST_F(AiClients, CancelStopsARequestThatNeverAnswersAndFallsBack) {
    set_transfer_timeout_for_tests(10 * 60 * 1000);
    set_answer_deadline_for_tests(25000);
    Canned silent;
    silent.mode = Canned::SilentAfterRequest;
    server->set_reply(silent);
    for (const NameMethod method : {NameMethod::claude, NameMethod::gemini}) {
        LogLines log;
        const Cancel cancel;
        const int before = server->requests().size();
        auto job = std::async(std::launch::async, [&] { return ai_method(method, {"Queen - Tipsy"}, log.fn(), cancel); });
        // Cancelled once the request has reached the service, as a user would after waiting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() > before; }, 20000));
        cancel.request();
        ASSERT_EQ(job.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the cancel did not end the request";
        const std::optional<QStringList> names = job.get();
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(names->size(), 1);
        const std::string service = method == NameMethod::claude ? "Claude" : "Gemini";
        EXPECT_EQ(log.lines, (std::vector<std::string>{"normal|asking " + service + " for fake names...",
                                                       "warn|" + service + " cancelled — falling back to auto."}));
    }
    // A cancel made before the request: it stops as Cancelled, not as a failure of the service.
    const Cancel early;
    early.request();
    EXPECT_EQ(failure_of([&] { return call_claude(TRACKS, early); }), "cancelled");
}

TEST_F(AiClients, NoKeyMeansNoConnectionAndNoDraw) {
    write_file(home.path() + "/.config/sablewick-mockup/config.json", R"({"ANTHROPIC_API_KEY": "  ", "GEMINI_API_KEY": ""})");
    ScopedEnv no_anthropic("ANTHROPIC_API_KEY", "   ");
    ScopedEnv no_gemini("GEMINI_API_KEY", nullptr);
    rnd::reseed(21);
    EXPECT_EQ(failure_of([] { return call_claude(TRACKS); }), "ANTHROPIC_API_KEY not set");
    EXPECT_EQ(failure_of([] { return call_gemini(TRACKS); }), "GEMINI_API_KEY not set");
    const long long next = rnd::integer(0, 1LL << 40);
    rnd::reseed(21);
    EXPECT_EQ(rnd::integer(0, 1LL << 40), next);
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(AiClients, KeysThatCannotBeSentAreRefusedBeforeAnyConnection) {
    struct Case {
        QByteArray key;
        bool in_file;
    };
    const QList<Case> cases = {
        {"sk-ant\r\nX-Injected: 1", false}, {"sk\nsecond-line", true}, {"sk ant", false}, {"sk\tant", false},
        {"sk-\xC3\xA9t\xC3\xA9", false}, {"sk-\x7F", false}, {"sk-\x01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QByteArray file_key = c.in_file ? c.key : QByteArray("sk-from-file");
        const std::string json_key = QString::fromUtf8(file_key).toStdString();
        write_file(home.path() + "/.config/sablewick-mockup/config.json",
                   QByteArray::fromStdString(Json{{"ANTHROPIC_API_KEY", json_key}, {"GEMINI_API_KEY", json_key}}.dump()));
        std::optional<ScopedEnv> anthropic, gemini;
        if (c.in_file) {
            anthropic.emplace("ANTHROPIC_API_KEY", nullptr);
            gemini.emplace("GEMINI_API_KEY", nullptr);
        } else {
            anthropic.emplace("ANTHROPIC_API_KEY", c.key);
            gemini.emplace("GEMINI_API_KEY", c.key);
        }
        EXPECT_EQ(failure_of([] { return call_claude(TRACKS); }), "ANTHROPIC_API_KEY holds characters that cannot be sent");
        EXPECT_EQ(failure_of([] { return call_gemini(TRACKS); }), "GEMINI_API_KEY holds characters that cannot be sent");

        LogLines log;
        for (const NameMethod method : {NameMethod::claude, NameMethod::gemini})
            on_worker([&] { return ai_method(method, {"Queen - Tipsy"}, log.fn()); });
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "normal|asking Claude for fake names...",
                             "warn|Claude failed: ANTHROPIC_API_KEY holds characters that cannot be sent — falling back to auto.",
                             "normal|asking Gemini for fake names...",
                             "warn|Gemini failed: GEMINI_API_KEY holds characters that cannot be sent — falling back to auto."}));
    }
    EXPECT_EQ(server->connections(), 0);
}

namespace {

// Whether the process holds a TLS library: Qt's TLS back-end plug-ins (libq…) live in a
// folder "tls", and OpenSSL's own library is libssl.
bool tls_library_loaded() {
    QStringList libraries;
#if defined(__APPLE__)
    for (uint32_t i = 0; i < _dyld_image_count(); ++i) libraries << QString::fromUtf8(_dyld_get_image_name(i));
#else
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return true;  // cannot tell: the check below then fails loudly
    libraries = QString::fromUtf8(maps.readAll()).split('\n');
#endif
    for (const QString& library : libraries)
        if (library.contains("/tls/libq") || library.contains("/libssl")) return true;
    return false;
}

[[noreturn]] void end_child(const char* why) {
    std::fputs(why, stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::_Exit(why[0] ? 1 : 0);
}

// In a fresh process: every local method, boosters too, through the preview job, with
// no TLS library loaded; then the first AI request loads it and verifies the server.
void local_jobs_then_first_ai_request() {
    QTemporaryDir dir;
    const QString history = dir.filePath("history_2024y05m04d_21h00m00s.nml");
    write_file(history, testsupport::history_of_files(testsupport::numbered_files(12)).bytes());
    ScopedEnv home("HOME", QFile::encodeName(dir.path()));
    for (const NameMethod method : {NameMethod::auto_generate, NameMethod::shuffle_mix, NameMethod::word_scramble,
                                     NameMethod::txt_default}) {
        const PreviewRequest request{history, {method, {}, true, true}, 12};
        const auto out = on_worker([&] { return jobtest::preview(request); });
        if (!std::holds_alternative<QStringList>(out.result)) end_child("a local-method preview gave no names");
    }
    if (tls_library_loaded()) end_child("a local-method job loaded a TLS library");

    const std::unique_ptr<Certificates> certs(make_certificates());
    if (!certs->error.isEmpty()) end_child(qPrintable(certs->error));
    ScopedEnv roots("SSL_CERT_FILE", QFile::encodeName(certs->ca));
    ScopedEnv key("ANTHROPIC_API_KEY", "sk-ant-test");
    TestServer server(certs->server_cert, certs->server_key);
    ScopedEnv url("QUILLORY_ANTHROPIC_URL", server.url().toUtf8());
    server.set_reply({200, "OK", QByteArray::fromStdString(claude_answer(R"(["Kings - Sober"])").dump())});
    try {
        if (on_worker([] { return call_claude({"Queen - Tipsy"}); }) != Json::array({"Kings - Sober"}))
            end_child("the first AI request read no names");
    } catch (const Failure& e) {
        end_child(e.what());
    }
    if (!tls_library_loaded()) end_child("no TLS library after an AI request: the check above proves nothing");
    end_child("");
}

}  // namespace

TEST(TlsOnDemand, OnlyTheFirstAiRequestLoadsTls) {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "no openssl command";
    if (qEnvironmentVariableIsSet("QUILLORY_TLS_CHECK_CHILD")) local_jobs_then_first_ai_request();
    // The check runs in a freshly started copy of this program, so that what the other tests
    // loaded does not count. (Not a death test: gtest keeps a death test's output in /tmp,
    // which need not be writable.)
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLORY_TLS_CHECK_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TlsOnDemand.OnlyTheFirstAiRequestLoadsTls"});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

TEST(ShippedCertificates, PackagedProgramTrustsItsBundle) {
    QTemporaryDir root;
    const QString app_dir = root.path() + "/Quillory.app/Contents/MacOS";
    const QString bundle = root.path() + "/Quillory.app/Contents/Resources/cacert.pem";
    EXPECT_EQ(bundle_resource_folder(app_dir), std::optional<QString>(root.path() + "/Quillory.app/Contents/Resources"));
    EXPECT_EQ(bundle_resource_folder(root.path() + "/bin"), std::nullopt);
    EXPECT_EQ(bundle_resource_folder(root.path() + "/Contents/MacOS"), std::nullopt);

    ScopedEnv unset("SSL_CERT_FILE", nullptr);
    use_shipped_certificates(app_dir);  // no bundle yet
    EXPECT_FALSE(qEnvironmentVariableIsSet("SSL_CERT_FILE"));
    write_file(bundle, "-----BEGIN CERTIFICATE-----\n");
    use_shipped_certificates(root.path() + "/bin");  // unpackaged
    EXPECT_FALSE(qEnvironmentVariableIsSet("SSL_CERT_FILE"));
    use_shipped_certificates(app_dir);
    EXPECT_EQ(qEnvironmentVariable("SSL_CERT_FILE"), bundle);
    {
        ScopedEnv own("SSL_CERT_FILE", "/etc/own.pem");
        use_shipped_certificates(app_dir);
        EXPECT_EQ(qEnvironmentVariable("SSL_CERT_FILE"), "/etc/own.pem");
    }
}
