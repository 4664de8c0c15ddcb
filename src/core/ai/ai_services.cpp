#include "core/ai/ai_services.h"

#include "core/ai/ai_budget.h"
#include "core/ai/api_keys.h"
#include "core/failure.h"
#include "core/support/resource_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <mutex>
#include <optional>

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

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

Service claude_service() {
    const QString key = sendable_key(QStringLiteral("ANTHROPIC_API_KEY"));
    const QString model = get_setting(QStringLiteral("ANTHROPIC_MODEL"), QStringLiteral("claude-sonnet-5-5"));
    const QUrl url(base_url("QUILLORY_ANTHROPIC_URL", QStringLiteral("https://api.anthropic.com")) +
                   QStringLiteral("/v1/messages"));
    // No temperature: Claude Sonnet 5 and later refuse one that is not the default.
    auto make_body = [model](const QString& prompt, qsizetype names) {
        Json body = Json::object();
        body["model"] = model.toStdString();
        body["max_tokens"] = claude_max_tokens(names);
        body["stream"] = true;
        body["messages"] = Json::array({Json{{"role", "user"}, {"content", prompt.toStdString()}}});
        if (Json config = claude_output_config(model); !config.is_null()) body["output_config"] = std::move(config);
        return body;
    };
    return {QStringLiteral("Claude"),
            key,
            url,
            {{"x-api-key", key.toLatin1()}, {"anthropic-version", "2023-06-01"}, {"content-type", "application/json"}},
            make_body,
            &read_claude_event,
            &claude_answer_text};
}

Service gemini_service() {
    const QString key = sendable_key(QStringLiteral("GEMINI_API_KEY"));
    const QString model = get_setting(QStringLiteral("GEMINI_MODEL"), QStringLiteral("gemini-3.8-flash"));
    // The model is escaped so that no setting can change the path. The key travels in
    // the x-goog-api-key header, which the service accepts in place of "?key=": in the
    // address it would need escaping, and addresses end up in error texts and logs.
    const QUrl url(base_url("QUILLORY_GEMINI_URL", QStringLiteral("https://generativelanguage.googleapis.com")) +
                   QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model)) +
                   QStringLiteral(":streamGenerateContent?alt=sse"));
    auto make_body = [model](const QString& prompt, qsizetype names) {
        Json body = Json::object();
        body["contents"] = Json::array({Json{{"parts", Json::array({Json{{"text", prompt.toStdString()}}})}}});
        // No temperature: the Gemini 3 guide asks to keep the default.
        Json generation = Json{{"maxOutputTokens", gemini_max_output_tokens(names)}};
        if (Json thinking = gemini_thinking_config(model); !thinking.is_null())
            generation["thinkingConfig"] = std::move(thinking);
        const Json form = gemini_answer_form(model);
        for (auto it = form.begin(); it != form.end(); ++it) generation[it.key()] = *it;
        body["generationConfig"] = std::move(generation);
        return body;
    };
    return {QStringLiteral("Gemini"),
            key,
            url,
            {{"x-goog-api-key", key.toLatin1()}, {"content-type", "application/json"}},
            make_body,
            &read_gemini_event,
            &gemini_answer_text};
}

}  // namespace

QString service_name(AiService service) {
    return service == AiService::claude ? QStringLiteral("Claude") : QStringLiteral("Gemini");
}

QNetworkRequest Service::request() const {
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_configuration());
    // A redirect is an answer outside 2xx and must not carry the key to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [header, value] : headers) request.setRawHeader(header, value);
    return request;
}

Service ai_service(AiService service) { return service == AiService::claude ? claude_service() : gemini_service(); }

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

}  // namespace quillory
