#pragma once
// A window over a temporary home with a History folder and a volume tree
// (QUILLORY_VOLUME_ROOT), whose commands hand their jobs to `started` instead of a thread.

#include "app/app.h"
#include "fake_volume.h"
#include "test_support.h"
#include "qstring_printer.h"
#include "window_parts.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace command_fixture {

class Desk : public ::testing::Test {
protected:
    testsupport::FakeVolume disk;
    testsupport::ScopedEnv home{"HOME", disk.root().toUtf8()};
    QWidget* root = new QWidget;
    quillory::ui::App* app = new quillory::ui::App(root);
    std::vector<quillory::ui::JobRequest> started;

    Desk() {
        app->_start_job = [this](quillory::ui::JobRequest request) { started.push_back(std::move(request)); };
    }
    ~Desk() override { delete root; }

    QString history_dir() const { return disk.history_dir(); }
    QString music(const QString& file) const { return disk.music(file); }

    // A history playing the files, written into the History folder, with its audio files.
    QString write_history(const QString& name, const QStringList& files) const {
        disk.add_audio(files);
        return disk.write_history(files, name);
    }
    QString write_in_history_dir(const QString& name) const {
        return disk.add_file(QStringLiteral("History/") + name, "made by an earlier run");
    }

    QStringList log_lines() const {
        return window_parts::log_text(root)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    template <class Request>
    const Request* last_started() const {
        return started.empty() ? nullptr : std::get_if<Request>(&started.back());
    }
};

}  // namespace command_fixture
