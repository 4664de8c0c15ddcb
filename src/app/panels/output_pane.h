#pragma once
// The output pane: the log lines of the window and of its jobs, each coloured by its tag.

#include "core/log.h"

#include <chrono>

#include <QFrame>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

namespace quillory::ui {

class RoundedButton;

// Object name "output_pane"; its text is "log_text", its cancel button "cancel_btn".
// While a job waits on a service, its last line counts the seconds waited and the cancel
// button stands beside the heading.
// The text shows at least 8 lines however small the window, and a frame while it has the focus.
class OutputPane : public QFrame {
    Q_OBJECT
public:
    explicit OutputPane(QWidget* parent);

    // The last line becomes a live one until the next line or the job's end: every
    // interval_ms it shows its own text followed by what status gives, and the cancel
    // button stands beside the heading.
    void _wait_on_last_line(std::function<QString()> status, int interval_ms, bool cancellable = true);
    // A job waits on a service since `since`: the seconds waited, every second.
    void _wait_on_service(std::chrono::steady_clock::time_point since, bool cancellable);
    // How far a count of the job has come, after the live line's status ("  3 of 35 names");
    // nothing while its total is not known.
    void _show_progress(const quillory::Progress& progress);

public slots:
    // Appends one line and keeps the end of the output in view; it ends any wait.
    void _log(const QString& message, quillory::LogTag tag = quillory::LogTag::normal);
    void _clear_log();
    // The job ended: no more waiting.
    void _end_wait();

signals:
    // The user gives up waiting (for an AI service, for a scan).
    void cancel_clicked();

private:
    void _show_waited();

    QPlainTextEdit* log_text;
    RoundedButton* _cancel_btn;
    QTimer _tick;
    std::function<QString()> _status;
    int _waiting_block = -1;  // the live line's block while waiting, else -1
    QString _waiting_text;
    QString _progress_text;
};

}  // namespace quillory::ui
