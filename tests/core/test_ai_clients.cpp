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
    enum Mode { Answer, SilentAfterRequest, SilentBeforeHandshake } mode = Answer;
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
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply.body);
            socket->disconnectFromHost();
        });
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
    const QByteArray expected_body = "{\"model\": \"claude-test-model\", \"max_tokens\": 2048, \"messages\": [{\"role\": "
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
                                     "}]}], \"generationConfig\": {\"temperature\": 0.9, \"maxOutputTokens\": 1000}}";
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
        {"OK", 200, R"({"content": []})", false, "the service's answer has no content[0].text"},
        {"OK", 200, R"({"candidates": [{"content": {"parts": [{"text": 7}]}}]})", true,
         "the service's answer has no candidates[0].content.parts[0].text"},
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
// the swap rules and the job goes on. No time limit ends it here: only the cancel can.
TEST_F(AiClients, CancelStopsARequestThatNeverAnswersAndFallsBack) {
    set_transfer_timeout_for_tests(10 * 60 * 1000);
    Canned silent;
    silent.mode = Canned::SilentAfterRequest;
    server->set_reply(silent);
    for (const NameMethod method : {NameMethod::claude, NameMethod::gemini}) {
        std::mutex lines_mutex;
        std::vector<std::string> lines;
        const LogFn log = [&](const QString& message, LogTag tag) {
            std::lock_guard lock(lines_mutex);
            lines.push_back(jobtest::line(log_tag_text(tag), message));
        };
        const Cancel cancel;
        const int before = server->requests().size();
        auto job = std::async(std::launch::async, [&] {
            NameStock stock({"Stock - Name"}, {});
            return _generate_names(method, {}, {"Queen - Tipsy"}, {"Queen - Tipsy"}, false, false, log, stock, cancel);
        });
        // Cancelled once the request has reached the service, as a user would after waiting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() > before; }, 60000));
        cancel.request();
        ASSERT_EQ(job.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the cancel did not end the request";
        const std::optional<QStringList> names = job.get();
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(names->size(), 1);
        const std::string service = method == NameMethod::claude ? "Claude" : "Gemini";
        EXPECT_EQ(lines, (std::vector<std::string>{"normal|asking " + service + " for fake names...",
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

        std::vector<std::string> lines;
        const LogFn log = [&](const QString& message, LogTag tag) {
            lines.push_back(jobtest::line(log_tag_text(tag), message));
        };
        for (const NameMethod method : {NameMethod::claude, NameMethod::gemini})
            on_worker([&] {
                NameStock stock({"Stock - Name"}, {});
                return _generate_names(method, {}, {"Queen - Tipsy"}, {"Queen - Tipsy"}, false, false, log, stock);
            });
        EXPECT_EQ(lines, (std::vector<std::string>{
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
        const PreviewRequest request{history, method, {}, 12, true, true};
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
