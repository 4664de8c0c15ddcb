#include "core/ai/ai_clients.h"

#include "core/ai/ai_answers.h"
#include "core/ai/ai_prompt.h"
#include "core/ai/json_line.h"
#include "core/failure.h"
#include "core/text/artist_title.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <deque>
#include <nlohmann/json.hpp>
#include <random>

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

// The longest silence, while connecting and between two events. Services send a ping now
// and then while a long answer is worked out, up to 30 seconds apart.
constexpr int TRANSFER_TIMEOUT_MS = 45000;
std::atomic<int> transfer_timeout_ms{TRANSFER_TIMEOUT_MS};
// The whole answer, from the first request on, retries and their waits included: a server
// that sends a byte now and then never trips the silence limit above. A set of many names
// takes longer, so the limit grows with them.
constexpr int ANSWER_DEADLINE_MS = 90000;
constexpr int DEADLINE_MS_PER_NAME = 250;
std::atomic<int> answer_deadline_ms{ANSWER_DEADLINE_MS};
std::atomic<int> retry_pause_ms{-1};

constexpr int MAX_TRIES = 3;
// Connections to one host over HTTP/1.1 (Qt queues the rest); over HTTP/2 one connection
// carries every part at once.
constexpr int HTTP1_PARALLEL = 6;
constexpr int HTTP2_PARALLEL = 64;
// A refused request's body is read for its message only.
constexpr qsizetype MAX_ERROR_BODY = 1 << 20;

// The seconds a busy answer asks to wait: the retry-after header, or Gemini's RetryInfo
// ("retryDelay": "1.5s"); nullopt when it names none.
std::optional<double> asked_wait(const QByteArray& retry_after, const Json& body) {
    bool ok = false;
    const double header = retry_after.trimmed().toDouble(&ok);
    if (ok && header >= 0) return header;
    const Json* details = nullptr;
    if (body.is_object() && body.contains("error") && body["error"].is_object() && body["error"].contains("details"))
        details = &body["error"]["details"];
    if (details && details->is_array())
        for (const Json& detail : *details) {
            if (!detail.is_object() || !detail.contains("retryDelay") || !detail["retryDelay"].is_string()) continue;
            QString delay = QString::fromStdString(detail["retryDelay"].get<std::string>());
            if (!delay.endsWith(QLatin1Char('s'))) continue;
            delay.chop(1);
            const double seconds = delay.toDouble(&ok);
            if (ok && seconds >= 0) return seconds;
        }
    return std::nullopt;
}

// A 429 that says the spending limit is reached stays so until the limit is raised.
bool spending_limit_reached(const Json& body) {
    if (!body.is_object() || !body.contains("error") || !body["error"].is_object()) return false;
    const Json& error = body["error"];
    if (!error.contains("details") || !error["details"].is_object()) return false;
    const Json& details = error["details"];
    return details.contains("error_code") && details["error_code"] == "enforced_spend_limit_reached";
}

// Backoff from one second, doubling with each try, up to a quarter shorter at random so
// that parts refused together do not come back together. The jitter has its own source:
// how busy a service was must not change the names of a run made again with its seed.
int backoff_ms(int tries) {
    thread_local std::minstd_rand jitter{std::random_device{}()};
    const double base = 1000.0 * std::pow(2.0, tries - 1);
    return static_cast<int>(base * std::uniform_real_distribution<double>(0.75, 1.0)(jitter));
}

// A part's answer takes as long as its names, so a set answers soonest in many small parts;
// but over HTTP/1.1 a part beyond the six connections waits for one, so a large set goes in
// twelve longer parts rather than in more rounds.
qsizetype part_size(qsizetype names) { return std::max<qsizetype>(MIN_PART_NAMES, (names + MAX_PARTS - 1) / MAX_PARTS); }

// One request of a round: the tracks it asks for, and what came back.
struct Part {
    Part(std::size_t at, QList<int> asked) : index(at), tracks(std::move(asked)) {}
    std::size_t index;
    QList<int> tracks;  // indexes into the set, in order
    int tries = 0;
    QNetworkReply* reply = nullptr;
    EventStreamReader events;
    StreamedAnswer answer;
    AnswerItemCounter counter;
    QByteArray error_body;
    std::optional<QString> event_failure;
    int counted = 0;
    bool done = false, waiting = false;
    QList<NumberedName> names;
    std::optional<QString> failure;  // redacted, as logged
    std::optional<QString> declined_reason;
};

// The names that have arrived across the rounds, as the caller is told of them.
class ArrivedCount {
public:
    ArrivedCount(const ProgressFn& report, int total) : report_(report), total_(total) {}
    void show(int done) {
        done = std::min(done, total_);
        if (!report_ || done <= shown_) return;
        shown_ = done;
        report_(done, total_);
    }

private:
    const ProgressFn& report_;
    int total_, shown_ = 0;
};

// Asks for the names of some tracks in parts, all on the calling thread's own event loop,
// until every part has its answer or its failure.
class Round {
public:
    Round(const Service& service, const QStringList& real_names, const QList<PromptExample>& examples,
          const QList<int>& tracks, const QDeadlineTimer& deadline, qint64 limit_ms, const JobLog& log, ArrivedCount& progress,
          int progress_base, const Cancel& cancel)
        : service_(service), real_names_(real_names), examples_(examples), deadline_(deadline), limit_ms_(limit_ms),
          log_(log), progress_(progress), progress_base_(progress_base), cancel_(cancel) {
        const qsizetype size = part_size(tracks.size());
        for (qsizetype at = 0; at < tracks.size(); at += size) parts_.emplace_back(parts_.size(), tracks.mid(at, size));
    }

    // Throws Cancelled.
    std::deque<Part>& run() {
        for (std::size_t i = 0; i < parts_.size(); ++i) pending_.push_back(i);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop_, [this] {
            if (!cancel_.requested()) return;
            cancelled_ = true;
            stop_all();
        });
        watch.start(100);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop_, [this] {
            past_deadline_ = true;
            stop_all();
        });
        limit.start(static_cast<int>(std::clamp<qint64>(deadline_.remainingTime(), 0, INT_MAX)));
        launch();
        if (!all_done() && !cancel_.requested()) loop_.exec();
        if (cancelled_ || cancel_.requested()) throw Cancelled();
        return parts_;
    }

private:
    bool all_done() const {
        return std::all_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.done; });
    }

    void launch() {
        while (!cancelled_ && !past_deadline_ && in_flight_ < parallel_ && !pending_.empty()) {
            const std::size_t i = pending_.front();
            pending_.pop_front();
            send(parts_[i]);
        }
        if (all_done()) loop_.quit();
    }

    void send(Part& part) {
        ++part.tries;
        part.events = {};
        part.answer = {};
        part.counter = {};
        part.error_body.clear();
        part.event_failure.reset();
        QStringList names;
        QList<int> numbers;
        for (const int track : part.tracks) {
            names << real_names_.at(track);
            numbers << track + 1;
        }
        QNetworkRequest request = service_.request();
        request.setTransferTimeout(transfer_timeout_ms.load());
        const Json body = service_.body(build_prompt(names, numbers, examples_), names.size());
        part.reply = manager_.post(request, QByteArray::fromStdString(json_line(body)));
        ++in_flight_;
        QObject::connect(part.reply, &QNetworkReply::readyRead, &loop_, [this, &part] { read(part); });
        QObject::connect(part.reply, &QNetworkReply::finished, &loop_, [this, &part] { finished(part); });
    }

    static bool ok_status(const QNetworkReply* reply) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
    }

    void read(Part& part) {
        QNetworkReply* reply = part.reply;
        if (!reply) return;
        // Over HTTP/2 the parts still waiting go at once, not as the first ones finish.
        if (parallel_ != HTTP2_PARALLEL && reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool()) {
            parallel_ = HTTP2_PARALLEL;
            launch();
        }
        const QByteArray bytes = reply->readAll();
        if (!ok_status(reply)) {
            part.error_body.append(bytes.left(MAX_ERROR_BODY - part.error_body.size()));
            return;
        }
        if (part.event_failure) return;
        for (const ServerEvent& event : part.events.feed(bytes)) {
            const qsizetype before = part.answer.text.size();
            try {
                service_.read_event(event, part.answer);
            } catch (const Failure& e) {
                part.event_failure = e.description();
                reply->abort();
                return;
            }
            part.counted = std::max(part.counted, part.counter.feed(QStringView(part.answer.text).mid(before)));
        }
        int done = progress_base_;
        for (const Part& p : parts_) done += std::min<int>(p.counted, p.tracks.size());
        progress_.show(done);
    }

    void finished(Part& part) {
        QNetworkReply* reply = std::exchange(part.reply, nullptr);
        if (!reply) return;
        --in_flight_;
        reply->deleteLater();
        if (cancelled_) return;
        if (past_deadline_) {
            fail(part, QStringLiteral("no complete answer from the service within %1 seconds").arg(deadline_seconds()));
        } else {
            if (reply->bytesAvailable() > 0) read_rest(part, reply);
            judge(part, reply);
        }
        launch();
    }

    void read_rest(Part& part, QNetworkReply* reply) {
        part.reply = reply;
        read(part);
        part.reply = nullptr;
    }

    void judge(Part& part, QNetworkReply* reply) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        if (part.event_failure) return fail(part, *part.event_failure);
        if (status.isValid() && !ok_status(reply)) {
            const int code = status.toInt();
            QString text = QStringLiteral("HTTP %1").arg(code);
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            if (!reason.isEmpty()) text += QLatin1Char(' ') + reason;
            const QString message = service_error_message(part.error_body);
            if (!message.isEmpty()) text += QStringLiteral(": ") + message;
            const Json body = Json::parse(part.error_body.constData(), part.error_body.constData() + part.error_body.size(),
                                          nullptr, false);
            std::optional<int> wait;
            if (code == 429 && !spending_limit_reached(body)) {
                const std::optional<double> asked = asked_wait(reply->rawHeader("retry-after"), body);
                // A day is past every deadline: the wait then fails the part at once.
                wait = asked ? static_cast<int>(std::min(*asked, 86400.0) * 1000) : backoff_ms(part.tries);
            } else if (code == 500 || code == 503 || code == 529) {
                wait = backoff_ms(part.tries);
            }
            return wait ? try_again(part, QStringLiteral("HTTP %1").arg(code), *wait, text) : fail(part, text);
        }
        // Only a cancel or the deadline aborts a reply, and both are handled above: a
        // cancelled one is the transfer timer's doing.
        if (error == QNetworkReply::OperationCanceledError)
            return fail(part, QStringLiteral("no answer from the service within %1 seconds").arg(transfer_timeout_ms.load() / 1000.0));
        // Transport failures (connection, name look-up, TLS, certificate): Qt's text for
        // them names no address, and the address carries no key anyway.
        if (error != QNetworkReply::NoError) return fail(part, reply->errorString());
        const StreamedAnswer& answer = part.answer;
        if (!answer.error_type.isEmpty() || !answer.error_message.isEmpty()) {
            const QString text = answer.error_message.isEmpty() ? answer.error_type : answer.error_message;
            const bool busy = answer.error_type == QLatin1String("overloaded_error") ||
                              answer.error_type == QLatin1String("api_error") ||
                              answer.error_type == QLatin1String("UNAVAILABLE") ||
                              answer.error_type == QLatin1String("INTERNAL");
            return busy ? try_again(part, answer.error_type, backoff_ms(part.tries), text) : fail(part, text);
        }
        try {
            const QString text = without_key(service_.answer_text(answer), service_.key);
            part.names = numbered_names_from_json(parse_ai_response(text));
            part.done = true;
        } catch (const Declined& e) {
            part.declined_reason = e.reason();
            fail(part, e.description());
        } catch (const Failure& e) {
            fail(part, e.description());
        }
    }

    void fail(Part& part, const QString& text) {
        part.failure = without_key(text, service_.key);
        if (part.declined_reason) part.declined_reason = without_key(*part.declined_reason, service_.key);
        part.done = true;
    }

    // Asked again after the wait, when tries and time are left; each wait has one line,
    // not one for every part that waits at the same time.
    void try_again(Part& part, const QString& why, int wait_ms, const QString& failure) {
        if (part.tries >= MAX_TRIES || wait_ms >= deadline_.remainingTime()) return fail(part, failure);
        if (waiting_ == 0) {
            log_(QStringLiteral("%1 is busy (%2) — trying again in %3 s")
                     .arg(service_.name, without_key(why, service_.key))
                     .arg(std::max(1, static_cast<int>(std::ceil(wait_ms / 1000.0)))),
                 LogTag::warn);
            // The line ends the window's wait on the service; the asking goes on, and so may its cancel.
            log_.waiting(service_.name);
        }
        ++waiting_;
        part.waiting = true;
        const int pause = retry_pause_ms.load();
        QTimer::singleShot(pause >= 0 ? pause : wait_ms, &loop_, [this, index = part.index] {
            --waiting_;
            Part& waited = parts_[index];
            waited.waiting = false;
            if (waited.done) return;  // the deadline came first
            pending_.push_front(index);
            launch();
        });
    }

    // Every part that has no answer yet ends; the replies in flight end through finished().
    void stop_all() {
        const QString late = QStringLiteral("no complete answer from the service within %1 seconds").arg(deadline_seconds());
        for (Part& part : parts_)
            if (!part.done && !part.reply) {
                part.done = true;
                part.failure = late;
            }
        pending_.clear();
        for (Part& part : parts_)
            if (part.reply) part.reply->abort();
        if (cancelled_ || all_done()) loop_.quit();
    }

    double deadline_seconds() const { return static_cast<double>(limit_ms_) / 1000.0; }

    const Service& service_;
    const QStringList& real_names_;
    const QList<PromptExample>& examples_;
    const QDeadlineTimer& deadline_;
    qint64 limit_ms_;
    const JobLog& log_;
    ArrivedCount& progress_;
    int progress_base_;
    const Cancel& cancel_;
    QNetworkAccessManager manager_;
    QEventLoop loop_;
    std::deque<Part> parts_;
    std::deque<std::size_t> pending_;
    int in_flight_ = 0, parallel_ = HTTP1_PARALLEL, waiting_ = 0;
    bool cancelled_ = false, past_deadline_ = false;
};

// Puts a part's names on their tracks. A number named twice, or one outside the part, names
// no track; a name that holds two names at once ("A - B - C - D") while the next number is
// missing took that track's line too, and names neither.
void place(const Part& part, QList<std::optional<QString>>& names) {
    QHash<int, int> times;
    for (const NumberedName& n : part.names) ++times[n.number];
    QSet<int> asked;
    for (const int track : part.tracks) asked.insert(track + 1);
    for (const NumberedName& n : part.names) {
        if (!asked.contains(n.number) || times.value(n.number) != 1) continue;
        const bool merged = n.name.split(text::ARTIST_TITLE_SEPARATOR).size() >= 4 && asked.contains(n.number + 1) &&
                            times.value(n.number + 1) == 0;
        if (!merged) names[n.number - 1] = n.name;
    }
}

QString track_list(const QList<int>& tracks) {
    QStringList numbers;
    for (const int track : tracks) numbers << QString::number(track + 1);
    return numbers.join(QStringLiteral(", "));
}

}  // namespace

void set_transfer_timeout_for_tests(int ms) { transfer_timeout_ms = ms; }

void set_answer_deadline_for_tests(int ms) { answer_deadline_ms = ms; }

void set_retry_pause_for_tests(int ms) { retry_pause_ms = ms; }

QList<std::optional<QString>> ask_for_names(AiService which, const QStringList& real_names, const JobLog& log,
                                            const ProgressFn& report, const Cancel& cancel) {
    const Service service = ai_service(which);
    if (cancel.requested()) throw Cancelled();
    const QList<PromptExample> examples = draw_examples();
    const int total = static_cast<int>(real_names.size());
    const qint64 limit_ms = static_cast<qint64>(answer_deadline_ms.load()) + static_cast<qint64>(DEADLINE_MS_PER_NAME) * total;
    const QDeadlineTimer deadline(limit_ms);
    ArrivedCount progress(report, total);
    QList<std::optional<QString>> names(total);
    QList<int> all;
    for (int i = 0; i < total; ++i) all << i;

    std::deque<Part> first = Round(service, real_names, examples, all, deadline, limit_ms, log, progress, 0, cancel).run();
    const auto failed = [](const Part& p) { return p.failure.has_value(); };
    if (!first.empty() && std::all_of(first.begin(), first.end(), failed)) {
        if (first.front().declined_reason) throw Declined(*first.front().declined_reason);
        throw Failure(*first.front().failure);
    }
    QList<int> missing;
    for (const Part& part : first) {
        if (part.failure) {
            const QString tracks = QStringLiteral("%1–%2").arg(part.tracks.front() + 1).arg(part.tracks.back() + 1);
            log(part.declined_reason
                    ? QStringLiteral("%1 %2 for tracks %3 — swap-rule names for them.").arg(service.name, *part.failure, tracks)
                    : QStringLiteral("%1 failed for tracks %2: %3 — swap-rule names for them.")
                          .arg(service.name, tracks, *part.failure),
                LogTag::warn);
            continue;
        }
        place(part, names);
        for (const int track : part.tracks)
            if (!names[track]) missing << track;
    }
    if (!missing.isEmpty()) {
        if (std::any_of(first.begin(), first.end(), failed)) log.waiting(service.name);
        const int placed = static_cast<int>(std::count_if(names.begin(), names.end(), [](const auto& n) { return n.has_value(); }));
        const std::deque<Part> again = Round(service, real_names, examples, missing, deadline, limit_ms, log, progress, placed, cancel).run();
        for (const Part& part : again)
            if (!part.failure) place(part, names);
        QList<int> still;
        for (const int track : missing)
            if (!names[track]) still << track;
        if (!still.isEmpty())
            log(QStringLiteral("%1 of %2 names missing from %3's answer — swap-rule names for tracks %4.")
                    .arg(still.size())
                    .arg(total)
                    .arg(service.name, track_list(still)),
                LogTag::warn);
    }
    progress.show(total);
    return names;
}

}  // namespace quillory
