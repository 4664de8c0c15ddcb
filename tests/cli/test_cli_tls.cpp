// quillory-cli loads TLS only when a job asks an AI service: the dynamic loader of a fresh
// process reports every library it loads, and a local-method preview loads none for TLS.
#include "ai_imitation.h"
#include "history_builder.h"
#include "test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::write_file;

namespace {

struct CliRun {
    int exit_code = -1;
    QByteArray err;  // log lines and the loader's report
};

CliRun preview(const QString& history, const QString& home, const QStringList& options,
            const QList<QPair<QString, QString>>& env_extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("ANTHROPIC_API_KEY");
#if defined(__APPLE__)
    env.insert("DYLD_PRINT_LIBRARIES", "1");
#else
    env.insert("LD_DEBUG", "files");
#endif
    for (const auto& [name, value] : env_extra) env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUILLORY_CLI), QStringList{"preview", history} + options);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardError()};
}

// Qt's TLS back-end plug-ins (libq…) live in a folder "tls"; OpenSSL's library is libssl.
bool loaded_tls(const QByteArray& report) { return report.contains("/tls/libq") || report.contains("libssl"); }

}  // namespace

TEST(CliTls, OnlyAnAiServiceLoadsTls) {
    QTemporaryDir dir;
    const QString history = dir.filePath("history_2024y05m17d_22h10m03s.nml");
    write_file(history, testsupport::history_of_files(testsupport::numbered_files(12)).bytes());

    for (const char* method : {"auto", "shuffle_mix", "word_scramble", "txt_default"}) {
        SCOPED_TRACE(method);
        const CliRun run = preview(history, dir.path(), {"--method", method, "--tracks", "12", "--cross", "--scramble"});
        EXPECT_EQ(run.exit_code, 0) << run.err.right(2000).toStdString();
        EXPECT_FALSE(loaded_tls(run.err));
    }

    // Claude with a key, at an address where nothing listens: the request loads TLS, fails,
    // and the names come from the swap rules. This also shows that the report is read right.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const CliRun claude = preview(history, dir.path(), {"--method", "claude", "--tracks", "12"},
                               {{"ANTHROPIC_API_KEY", "sk-test"}, {"QUILLORY_ANTHROPIC_URL", url}});
    EXPECT_EQ(claude.exit_code, 0);
    EXPECT_TRUE(claude.err.contains("Claude failed: ")) << claude.err.right(2000).toStdString();
    EXPECT_TRUE(loaded_tls(claude.err));
}

// quillory-cli's preview with Claude at the imitation: what it wrote to stdout and stderr.
class CliAtTheImitation : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "no openssl command";
        certs = testsupport::make_test_certificates();
        ASSERT_TRUE(certs->error.isEmpty()) << certs->error.toStdString();
        service = std::make_unique<testsupport::AiImitation>(certs->server_cert, certs->server_key);
        write_file(history, testsupport::history_of_files(testsupport::numbered_files(3)).bytes());
    }
    std::pair<QByteArray, QByteArray> preview(const QStringList& options) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("ANTHROPIC_API_KEY", key);
        env.insert("QUILLORY_ANTHROPIC_URL", service->url());
        env.insert("SSL_CERT_FILE", certs->ca);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLORY_CLI), QStringList{"preview", history, "--method", "claude", "--tracks", "3"} + options);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.readAllStandardOutput(), p.readAllStandardError()};
    }
    std::unique_ptr<testsupport::TestCertificates> certs;
    std::unique_ptr<testsupport::AiImitation> service;
    QTemporaryDir dir;
    const QString history = dir.filePath("history_2024y05m17d_22h10m03s.nml");
    const QString key = "sk-ant-echoed-7f3a9c";
};

// The names arrive counted: a count line in the plain log, progress objects in the JSON one.
TEST_F(CliAtTheImitation, TheNamesAreCountedAsTheyArrive) {
    service->set_model({});
    const auto [out, plain] = preview({});
    EXPECT_EQ(out, testsupport::imitation_name(1).toUtf8() + "\n" + testsupport::imitation_name(2).toUtf8() + "\n" +
                       testsupport::imitation_name(3).toUtf8() + "\n");
    // Counts before the last come only after seconds of silence, so only the last one is sure.
    const qsizetype asking = plain.indexOf("asking Claude for fake names...\n");
    EXPECT_GE(asking, 0) << plain.toStdString();
    EXPECT_GT(plain.indexOf("\n  3 of 3 names\n"), asking) << plain.toStdString();
    const auto [json_out, json] = preview({"--log-json"});
    EXPECT_TRUE(json.contains(R"({"event": "waiting", "service": "Claude", "cancellable": true})")) << json.toStdString();
    EXPECT_TRUE(json.contains(R"({"event": "progress", "what": "names", "done": 3, "total": 3})")) << json.toStdString();
}

// A service that repeats the key in its refusal: neither the plain log nor the JSON lines,
// nor the names on stdout, carry the key; the rest of the message does.
TEST_F(CliAtTheImitation, AServicesEchoOfTheKeyNeverReachesTheOutput) {
    testsupport::ModelSettings echo;
    echo.echo_key = true;
    service->set_model(echo);
    for (const QStringList& options : {QStringList{}, QStringList{"--log-json"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const auto [out, err] = preview(options);
        EXPECT_FALSE((out + err).contains(key.toUtf8())) << err.toStdString();
        EXPECT_TRUE(err.contains("HTTP 401 Unauthorized: invalid x-api-key: [key]")) << err.toStdString();
    }
}
