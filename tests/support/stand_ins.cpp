/*
 * Replaces the window's desktop and dialog seams with lambdas that either fail the running test
 * and return a neutral answer, or hand out fixed data. Lexicon probes are the stateful part: each
 * reads the shared state as it is made, then either has its answer already or joins a waiting
 * list. Settings must therefore be in place before the window makes its probe. A waiting probe is
 * answered by the test, or by its own running() when asked too early.
 */
#include "stand_ins.h"

#include "app/desktop/desktop.h"
#include "app/dialogs.h"

#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace testsupport {

using namespace quillory::ui;

namespace {

class StandInProbe;

struct Lexicon {
    bool held = false;
    bool running = false;
    std::optional<QString> failure;
    std::vector<StandInProbe*> waiting;  // held probes not yet answered
};

Lexicon& lexicon() {
    static Lexicon state;
    return state;
}

class StandInProbe final : public LexiconProbe {
public:
    StandInProbe() {
        if (lexicon().held) lexicon().waiting.push_back(this);
        else answer_ = {lexicon().running, lexicon().failure};
    }
    // The list holds bare pointers, so a probe dropped while waiting must take itself off.
    ~StandInProbe() override { stop_waiting(); }
    StandInProbe(const StandInProbe&) = delete;
    StandInProbe& operator=(const StandInProbe&) = delete;

    bool running() override {
        // Asked too early, the probe leaves the waiting list and runs any stored callback before
        // this returns.
        if (!answer_) answer(false, QStringLiteral("pgrep gave no answer within 2 seconds"));
        return answer_->first;
    }
    // As the real probe does for an answer that is there: on the next turn of the event loop,
    // and never once the probe is gone.
    void when_answered(std::function<void()> done) override {
        // context_ dies with the probe, and Qt then drops the pending call.
        if (answer_) QTimer::singleShot(0, &context_, std::move(done));
        else done_ = std::move(done);
    }
    std::optional<QString> failure() const override { return answer_ ? answer_->second : std::nullopt; }

    void answer(bool running, std::optional<QString> failure) {
        stop_waiting();
        // Stored before the callback runs, since the callback may ask for it; emptying done_ first
        // makes it run only once.
        answer_ = {running, std::move(failure)};
        if (done_) std::exchange(done_, nullptr)();
    }

private:
    void stop_waiting() { std::erase(lexicon().waiting, this); }

    QObject context_;
    std::optional<std::pair<bool, std::optional<QString>>> answer_;
    std::function<void()> done_;
};

// Fails the running test; the question gets the answer that changes nothing.
Answer unexpected_question(const QString& title, const QString& text, bool with_cancel) {
    ADD_FAILURE() << "the window asked a question this test does not expect: \"" << title.toStdString()
                  << "\": " << text.toStdString();
    return with_cancel ? Answer::Cancel : Answer::No;
}

}  // namespace

void install_stand_ins() {
    // Also ends a hold left by the test before.
    lexicon_answers(false);
    desktop_seam() = DesktopSeam{
        [](const QString& program, const QStringList& args, std::function<void(const Launched&)> done) {
            ADD_FAILURE() << "the window started a program this test does not expect: " << program.toStdString() << " "
                          << args.join(QLatin1Char(' ')).toStdString();
            done(Launched{false, QStringLiteral("no program starts in a test")});
        },
        [](const QUrl& url) {
            ADD_FAILURE() << "the window opened an address this test does not expect: " << url.toString().toStdString();
            return false;
        },
        [] { return std::make_unique<StandInProbe>(); },
        [] { return QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")}; },
        [] { return std::optional<QString>(); },
    };
    dialog_seam() = DialogSeam{
        [](QWidget*, const QString& title, const QString& start_dir, const QString&) {
            ADD_FAILURE() << "the window showed a file dialog this test does not expect: \"" << title.toStdString() << "\" in "
                          << start_dir.toStdString();
            return QString();
        },
        [](QWidget*, const QString& title, const QString& text, bool with_cancel) {
            return unexpected_question(title, text, with_cancel);
        },
        [](QWidget*, const QString& title, const QString& text, const QList<Answer>& answers) {
            return unexpected_question(title, text, answers.contains(Answer::Cancel));
        },
    };
}

// Probes already made are not changed: answered ones hold a copy, and waiting ones go on waiting.
void lexicon_answers(bool running, std::optional<QString> failure) {
    lexicon().held = false;
    lexicon().running = running;
    lexicon().failure = std::move(failure);
}

void hold_lexicon_probes() { lexicon().held = true; }

// Each answer takes its probe off the list, which ends the loop. front() is read afresh each time
// because the list can shrink meanwhile: with two waiting, if answering the first drops the
// second, the loop stops there.
void answer_held_lexicon_probes(bool running) {
    // Answering one may make the window drop another.
    while (!lexicon().waiting.empty()) lexicon().waiting.front()->answer(running, std::nullopt);
}

}  // namespace testsupport
