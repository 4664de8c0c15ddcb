#pragma once
// Where each AI service is asked and how: its address, headers and request body, the reading
// of its event stream; and the TLS set-up both share.

#include "core/ai/ai_answers.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <nlohmann/json.hpp>

namespace quillory {

enum class AiService { claude, gemini };

// "Claude" or "Gemini", as every line says it.
QString service_name(AiService service);

// What one service needs: where to send, how, and how to read its events.
struct Service {
    QString name;
    QString key;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::function<nlohmann::ordered_json(const QString& prompt, qsizetype names)> body;
    void (*read_event)(const ServerEvent&, StreamedAnswer&);
    QString (*answer_text)(const StreamedAnswer&);

    // A request to the address with the headers and the shared TLS configuration, which the
    // first request of the process makes (TLS 1.2 or later, chain and host-name checks, the
    // roots of the file SSL_CERT_FILE names, else the platform's); redirects are not followed.
    QNetworkRequest request() const;
};

// The service with the user's key and model (api_keys.h). Throws Failure when the key is
// not set or holds characters that cannot be sent; the failure never repeats the key.
Service ai_service(AiService service);

// Start-up, before any other thread: a program packaged in an application bundle that
// ships cacert.pem among its resources trusts that bundle: SSL_CERT_FILE points at it
// unless already set.
void use_shipped_certificates(const QString& app_dir);

// For tests only: the next request makes the TLS configuration anew (after SSL_CERT_FILE changed).
void forget_tls_for_tests();

}  // namespace quillory
