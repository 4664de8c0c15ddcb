#include "core/ai/ai_clients.h"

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

const Json* member(const Json* value, const char* name) {
    if (!value || !value->is_object()) return nullptr;
    const auto it = value->find(name);
    return it == value->end() ? nullptr : &*it;
}

const Json* first_element(const Json* value) {
    return value && value->is_array() && !value->empty() ? &value->front() : nullptr;
}

// Both services describe a refused request as {"error": {"message": …}}.
QString service_error_message(const QByteArray& body) {
    const Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    const Json* message = member(member(&parsed, "error"), "message");
    return message && message->is_string() ? QString::fromStdString(message->get_ref<const std::string&>()) : QString();
}

// The key of a service, or a Failure: none set, or one that holds anything but visible
// ASCII. A key goes into a header as it is, so a line break in it would add a header of
// its own; the failure never repeats the key.
QString sendable_key(const QString& name) {
    const QString key = get_api_key(name);
    if (key.isEmpty()) throw Failure(name + QStringLiteral(" not set"));
    for (const QChar c : key)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            throw Failure(name + QStringLiteral(" holds characters that cannot be sent"));
    return key;
}

// One POST with the shared TLS configuration and the time limit; the whole answer body,
// or a Failure. Failure texts never repeat the address or the headers.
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
    // The window asks from another thread; the wait looks at its flag ten times a second.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, reply, [reply, &cancel] {
        if (cancel.requested()) reply->abort();
    });
    watch.start(100);
    if (!reply->isFinished() && !cancel.requested()) loop.exec();
    if (cancel.requested()) throw Cancelled();

    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Only a cancel aborts a reply here, and that was raised above: a cancelled one is the
    // transfer timer's doing.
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

// The answer text at the given path: a name steps into that member, "" into the first element.
QString answer_text(const QByteArray& body, const std::initializer_list<const char*>& path, const QString& where) {
    const Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (parsed.is_discarded()) throw Failure(QStringLiteral("the service's answer is not valid JSON"));
    const Json* at = &parsed;
    for (const char* step : path) at = *step ? member(at, step) : first_element(at);
    if (!at || !at->is_string()) throw Failure(QStringLiteral("the service's answer has no ") + where);
    return QString::fromStdString(at->get_ref<const std::string&>());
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

Json call_claude(const QStringList& real_names, const Cancel& cancel) {
    const QString key = sendable_key(QStringLiteral("ANTHROPIC_API_KEY"));
    const QString model = get_setting(QStringLiteral("ANTHROPIC_MODEL"), QStringLiteral("claude-sonnet-5"));
    const QString prompt = build_prompt(real_names);

    const QUrl url(base_url("QUILLORY_ANTHROPIC_URL", QStringLiteral("https://api.anthropic.com")) +
                   QStringLiteral("/v1/messages"));
    Json body = Json::object();
    body["model"] = model.toStdString();
    body["max_tokens"] = 2048;
    body["messages"] = Json::array({Json{{"role", "user"}, {"content", prompt.toStdString()}}});
    const QByteArray answer = post(url,
                                   {{"x-api-key", key.toLatin1()},
                                    {"anthropic-version", "2023-06-01"},
                                    {"content-type", "application/json"}},
                                   body, cancel);
    return parse_ai_response(answer_text(answer, {"content", "", "text"}, QStringLiteral("content[0].text")));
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
    body["generationConfig"] = Json{{"temperature", 0.9}, {"maxOutputTokens", 1000}};
    const QByteArray answer =
        post(url, {{"x-goog-api-key", key.toLatin1()}, {"content-type", "application/json"}}, body, cancel);
    return parse_ai_response(
        answer_text(answer, {"candidates", "", "content", "parts", "", "text"}, QStringLiteral("candidates[0].content.parts[0].text")));
}

}  // namespace quillory
