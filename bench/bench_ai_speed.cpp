// How soon a set's AI names arrive: the imitation of both services on 127.0.0.1 streams each
// answer at a published output speed (65 tokens a second for the Claude default, 280 for the
// Gemini default), after a first-token delay and some thinking; the client asks as the program
// does. For 35, 169 and 500 tracks: the time to the first name and to the last, and whether
// every name came back on its own track. Needs the openssl command for its certificates.
#include "ai_imitation.h"
#include "core/ai/ai_clients.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <future>

using namespace quillory;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto certs = testsupport::make_test_certificates();
    if (!certs->error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(certs->error));
        return 1;
    }
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("SSL_CERT_FILE", QFile::encodeName(certs->ca));
    qputenv("ANTHROPIC_API_KEY", "sk-ant-bench");
    qputenv("GEMINI_API_KEY", "AIza-bench");
    testsupport::AiImitation service(certs->server_cert, certs->server_key);
    qputenv("QUILLORY_ANTHROPIC_URL", service.url().toUtf8());
    qputenv("QUILLORY_GEMINI_URL", service.url().toUtf8());

    std::printf("%-7s %6s %8s %11s %10s %9s %s\n", "service", "tracks", "tok/s", "first name", "last name", "requests",
                "names on their tracks");
    for (const AiService which : {AiService::claude, AiService::gemini})
        for (const double speed : {65.0, 280.0})
            for (const int tracks : {35, 169, 500}) {
                testsupport::ModelSettings model;
                model.tokens_per_second = speed;
                model.first_token_ms = 600;
                model.thinking_tokens = 40;
                service.set_model(model);
                const int before = static_cast<int>(service.requests().size());
                QStringList names;
                for (int i = 1; i <= tracks; ++i) names << QStringLiteral("Artist %1 - Title %1").arg(i);
                QElapsedTimer clock;
                std::atomic<qint64> first{-1};
                clock.start();
                const auto got = std::async(std::launch::async, [&] {
                                     return ask_for_names(which, names, LogFn{},
                                                          [&](int done, int) {
                                                              if (done > 0 && first < 0) first = clock.elapsed();
                                                          });
                                 }).get();
                const qint64 last = clock.elapsed();
                int right = 0;
                for (int i = 0; i < got.size(); ++i) right += got[i] == testsupport::imitation_name(i + 1);
                std::printf("%-7s %6d %8.0f %10.1fs %9.1fs %9d %d of %d\n", qPrintable(service_name(which)), tracks, speed,
                            static_cast<double>(first) / 1000.0, static_cast<double>(last) / 1000.0,
                            static_cast<int>(service.requests().size()) - before, right, tracks);
                std::fflush(stdout);
            }
    return 0;
}
