#pragma once
// A window over a temporary home with a History folder and a volume tree
// (QUILLORY_VOLUME_ROOT), whose commands hand their jobs to `started` instead of a thread.

#include "history_builder.h"
#include "app/app.h"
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
    QTemporaryDir dir;
    testsupport::ScopedEnv home{"HOME", dir.path().toUtf8()};
    testsupport::ScopedEnv volumes{"QUILLORY_VOLUME_ROOT", (dir.path() + QStringLiteral("/Volumes")).toUtf8()};
    QWidget* root = new QWidget;
    quillory::ui::App* app = new quillory::ui::App(root);
    std::vector<quillory::ui::JobRequest> started;

    Desk() {
        app->_start_job = [this](quillory::ui::JobRequest request) { started.push_back(std::move(request)); };
    }
    ~Desk() override { delete root; }

    QString history_dir() const { return dir.path() + QStringLiteral("/History"); }
    QString music(const QString& file) const { return dir.path() + QStringLiteral("/Volumes/Vol/Music/") + file; }

    // A history playing the files, written into the History folder, with its audio files.
    QString write_history(const QString& name, const QStringList& files) const {
        for (const QString& f : files) testsupport::write_file(music(f), "audio of " + f.toUtf8());
        const QString path = history_dir() + QLatin1Char('/') + name;
        testsupport::write_file(path, generate_fixture::history_nml(files).toUtf8());
        return path;
    }
    QString write_in_history_dir(const QString& name) const {
        const QString path = history_dir() + QLatin1Char('/') + name;
        testsupport::write_file(path, "made by an earlier run");
        return path;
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
