#pragma once
// The two HTTPS clients that ask an AI service for fake names, and the TLS set-up they share.

#include "core/cancel.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace quillory {

// Start-up, before any other thread: a program packaged in an application bundle that
// ships cacert.pem among its resources trusts that bundle: SSL_CERT_FILE points at it
// unless already set.
void use_shipped_certificates(const QString& app_dir);

// One request each, on the calling (worker) thread, sized to the names asked (ai_budget.h);
// parse_ai_response of the answer text (ai_answers.h). Every failure is raised as Failure, a
// refused or blocked answer as Declined; a cancel requested while the request runs stops it
// within a tenth of a second, raised as Cancelled. The first request of the process makes the shared
// TLS configuration (TLS 1.2 or later, chain and host-name checks, the roots of the file
// SSL_CERT_FILE names, else the platform's); a job without an AI service never loads TLS.
nlohmann::ordered_json call_claude(const QStringList& real_names, const Cancel& cancel = {});
nlohmann::ordered_json call_gemini(const QStringList& real_names, const Cancel& cancel = {});

// For tests only: the next request makes the TLS configuration anew (after SSL_CERT_FILE changed).
void forget_tls_for_tests();

// For tests only: the time limit for connecting and for every wait for data (30 s).
void set_transfer_timeout_for_tests(int ms);

// For tests only: the time limit for the whole answer, counted from sending (90 s).
void set_answer_deadline_for_tests(int ms);

}  // namespace quillory
