#pragma once
// The main window built offscreen over a fake disk: a temporary home (HOME) that holds a
// History folder and a volume root (QUILLORY_VOLUME_ROOT). Every window test builds its
// window here: through the gtest fixture WindowTest, or as a TestWindow object when one
// test opens several windows. What a test needs beyond this it adds in a subclass.

#include "app/app.h"
#include "fake_volume.h"
#include "test_support.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

class TestWindow {
public:
    TestWindow() = default;
    ~TestWindow() { delete root; }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // From here on the commands hand their jobs to `started` instead of to a worker thread.
    void hold_jobs() {
        app->_start_job = [this](quillory::ui::JobRequest request) { started.push_back(std::move(request)); };
    }
    template <class Request>
    const Request* last_started() const {
        return started.empty() ? nullptr : std::get_if<Request>(&started.back());
    }
    // The last held job, run on this thread, and its end as the poll sees it.
    void run_started_job() {
        quillory::ui::run_request(started.back(), *app->_channel);
        app->_poll_queue();
    }

    // A preview's names as its job gives them back. The preview starts through its button
    // (over the loaded history, or without one over a small one of its own) unless one runs;
    // its job is held, not run.
    void preview_gives(const QStringList& names) {
        if (!app->running) {
            auto* history = root->findChild<quillory::ui::HistoryPanel*>(QStringLiteral("history_panel"));
            if (history->nml_path.get().isEmpty()) app->_set_nml(write_history("preview.nml", {"A - One.mp3"}));
            const auto start = std::exchange(app->_start_job, [](quillory::ui::JobRequest) {});
            QTest::mouseClick(root->findChild<quillory::ui::RoundedButton*>(QStringLiteral("preview_btn")), Qt::LeftButton);
            app->_start_job = start;
        }
        app->done_q.put(quillory::JobResult{quillory::PreviewNames{names, {}}});
        app->_poll_queue();
    }

    QString history_dir() const { return disk.history_dir(); }
    QString music(const QString& file = {}) const { return disk.music(file); }
    // A history playing the files, written into the History folder, with its audio files.
    QString write_history(const QString& name, const QStringList& files) const {
        disk.add_audio(files);
        return disk.write_history(files, name);
    }
    QString write_in_history_dir(const QString& name) const {
        return disk.add_file(QStringLiteral("History/") + name, "made by an earlier run");
    }
    // A mockup file with the names beside it that say it is Quillory's; the mockup's path.
    QString write_mockup_in_history_dir(const QString& name) const {
        write_in_history_dir(QString(name).replace(QStringLiteral(".nml"), QStringLiteral(".fakenames.txt")));
        return write_in_history_dir(name);
    }

    // What the output pane shows.
    QString log() const { return root->findChild<QPlainTextEdit*>(QStringLiteral("log_text"))->toPlainText(); }
    QStringList log_lines() const { return log().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    // Waits for the running job to end; a failure when it still runs after the bound.
    ::testing::AssertionResult wait_until_idle() const {
        return waited_for("the job's end", [this] { return !app->running; });
    }

    FakeVolume disk;
    ScopedEnv home{"HOME", disk.root().toUtf8()};
    QWidget* root = new QWidget;
    quillory::ui::App* app = new quillory::ui::App(root);
    std::vector<quillory::ui::JobRequest> started;
};

class WindowTest : public ::testing::Test, public TestWindow {};

}  // namespace testsupport
