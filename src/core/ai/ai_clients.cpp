#include "core/ai/ai_clients.h"

#include "core/ai/ai_answers.h"
#include "core/ai/ai_budget.h"
#include "core/ai/ai_prompt.h"
#include "core/ai/api_keys.h"
#include "core/ai/json_line.h"
#include "core/failure.h"
#include "core/support/resource_folder.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <mutex>
#include <optional>

namespace quillory {

namespace {

constexpr int TRANSFER_TIMEOUT_MS = 30000;
std::atomic<int> transfer_timeout_ms{TRANSFER_TIMEOUT_MS};
// The whole answer, from sending on: a server that sends a byte now and then never trips
// the silent-gap limit above.
constexpr int ANSWER_DEADLINE_MS = 90000;
std::atomic<int> answer_deadline_ms{ANSWER_DEADLINE_MS};

// The shared TLS configuration, made by the first request of the process: loading the
// TLS library and the trusted roots costs tens of milliseconds that a run without an
// AI service need not pay.
std::mutex tls_mutex;
std::optional<QSslConfiguration> shared_tls;

// Qt does not read SSL_CERT_FILE itself, so its roots are loaded here; without the
// variable the platform's roots stay in place.
QSslConfiguration make_tls_configuration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString roots = qEnvironmentVariable("SSL_CERT_FILE");
    if (!roots.isEmpty())
        tls.setCaCertificates(QSslCertificate::fromPath(roots, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    return tls;
}

QSslConfiguration tls_configuration() {
    std::lock_guard lock(tls_mutex);
    if (!shared_tls) shared_tls = make_tls_configuration();
    return *shared_tls;
}

QString base_url(const char* variable, const QString& fallback) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty()) base = fallback;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

using Json = nlohmann::ordered_json;

// The key of a service, or a Failure: none set, or one that holds anything but visible
// ASCII. A key goes into a header as it is, so a line break in it would add a header of
// its own; the failure never repeats the key.
QString sendable_key(const QString& name) {
    const QString key = get_api_key(name);
    if (key.isEmpty()) {
        const QString problem = config_file_problem();
        throw Failure(name + QStringLiteral(" not set") + (problem.isEmpty() ? QString() : QStringLiteral(" — ") + problem));
    }
    for (const QChar c : key)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            throw Failure(name + QStringLiteral(" holds characters that cannot be sent"));
    return key;
}

// One POST with the shared TLS configuration and the two time limits; the whole answer
// body, or a Failure. Failure texts never repeat the address or the headers.
QByteArray post(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers, const Json& body,
               const Cancel& cancel) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_configuration());
    const int timeout = transfer_timeout_ms.load();
    request.setTransferTimeout(timeout);
    // HTTP/1.1 keeps the reason phrase for failure texts; a redirect is an answer
    // outside 2xx and must not carry the key to another address.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(json_line(body)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const int deadline_ms = answer_deadline_ms.load();
    bool past_deadline = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &past_deadline] {
        past_deadline = true;
        reply->abort();
    });
    deadline.start(deadline_ms);
    // The window asks from another thread; the wait looks at its flag ten times a second.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, reply, [reply, &cancel] {
        if (cancel.requested()) reply->abort();
    });
    watch.start(100);
    if (!reply->isFinished() && !cancel.requested()) loop.exec();
    if (cancel.requested()) throw Cancelled();
    if (past_deadline)
        throw Failure(QStringLiteral("no complete answer from the service within %1 seconds").arg(deadline_ms / 1000.0));

    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Only a cancel or the deadline aborts a reply here, and both were raised above: a
    // cancelled one is the transfer timer's doing.
    const bool timed_out = error == QNetworkReply::OperationCanceledError;
    if (timed_out)
        throw Failure(QStringLiteral("no answer from the service within %1 seconds").arg(timeout / 1000.0));
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        QString text = QStringLiteral("HTTP %1").arg(status.toInt());
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (!reason.isEmpty()) text += QLatin1Char(' ') + reason;
        const QString message = service_error_message(answer);
        if (!message.isEmpty()) text += QStringLiteral(": ") + message;
        throw Failure(text);
    }
    // Transport failures (connection, name look-up, TLS, certificate): Qt's text for
    // them names no address, and the address carries no key anyway.
    if (error != QNetworkReply::NoError) throw Failure(reply->errorString());
    return answer;
}

}  // namespace

void use_shipped_certificates(const QString& app_dir) {
    const auto resources = bundle_resource_folder(app_dir);
    if (!resources || qEnvironmentVariableIsSet("SSL_CERT_FILE")) return;
    const QString bundle = *resources + QStringLiteral("/cacert.pem");
    if (QFileInfo(bundle).isFile()) qputenv("SSL_CERT_FILE", QFile::encodeName(bundle));
}

void forget_tls_for_tests() {
    std::lock_guard lock(tls_mutex);
    shared_tls.reset();
}

void set_transfer_timeout_for_tests(int ms) { transfer_timeout_ms = ms; }

void set_answer_deadline_for_tests(int ms) { answer_deadline_ms = ms; }

Json call_claude(const QStringList& real_names, const Cancel& cancel) {
    const QString key = sendable_key(QStringLiteral("ANTHROPIC_API_KEY"));
    const QString model = get_setting(QStringLiteral("ANTHROPIC_MODEL"), QStringLiteral("claude-sonnet-5"));
    const QString prompt = build_prompt(real_names);

    const QUrl url(base_url("QUILLORY_ANTHROPIC_URL", QStringLiteral("https://api.anthropic.com")) +
                   QStringLiteral("/v1/messages"));
    // No temperature: Claude Sonnet 5 and later refuse one that is not the default.
    Json body = Json::object();
    body["model"] = model.toStdString();
    body["max_tokens"] = claude_max_tokens(real_names.size());
    body["messages"] = Json::array({Json{{"role", "user"}, {"content", prompt.toStdString()}}});
    if (Json config = claude_output_config(model); !config.is_null()) body["output_config"] = std::move(config);
    const QByteArray answer = post(url,
                                   {{"x-api-key", key.toLatin1()},
                                    {"anthropic-version", "2023-06-01"},
                                    {"content-type", "application/json"}},
                                   body, cancel);
    return parse_ai_response(claude_answer_text(answer));
}

Json call_gemini(const QStringList& real_names, const Cancel& cancel) {
    const QString key = sendable_key(QStringLiteral("GEMINI_API_KEY"));
    const QString model = get_setting(QStringLiteral("GEMINI_MODEL"), QStringLiteral("gemini-3.8-flash"));
    const QString prompt = build_prompt(real_names);

    // The model is escaped so that no setting can change the path. The key travels in
    // the x-goog-api-key header, which the service accepts in place of "?key=": in the
    // address it would need escaping, and addresses end up in error texts and logs.
    const QUrl url(base_url("QUILLORY_GEMINI_URL", QStringLiteral("https://generativelanguage.googleapis.com")) +
                   QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model)) +
                   QStringLiteral(":generateContent"));
    Json body = Json::object();
    body["contents"] = Json::array({Json{{"parts", Json::array({Json{{"text", prompt.toStdString()}}})}}});
    // No temperature: the Gemini 3 guide asks to keep the default.
    Json generation = Json{{"maxOutputTokens", gemini_max_output_tokens(real_names.size())}};
    if (Json thinking = gemini_thinking_config(model); !thinking.is_null()) generation["thinkingConfig"] = std::move(thinking);
    body["generationConfig"] = std::move(generation);
    const QByteArray answer =
        post(url, {{"x-goog-api-key", key.toLatin1()}, {"content-type", "application/json"}}, body, cancel);
    return parse_ai_response(gemini_answer_text(answer));
}

}  // namespace quillory
