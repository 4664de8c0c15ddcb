#pragma once
// The output pane: the log lines of the window and of its jobs, each coloured by its tag.

#include "core/log.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTimer>

namespace quillory::ui {

class RoundedButton;

// Object name "output_pane"; its text is "log_text", its cancel button "cancel_btn".
// While an AI service is asked (the line "asking … for fake names..." is the last one),
// that line counts the seconds waited and the cancel button stands beside the heading.
class OutputPane : public QFrame {
    Q_OBJECT
public:
    explicit OutputPane(QWidget* parent);

public slots:
    // Appends one line and keeps the end of the output in view; any line after the asking
    // line ends the wait.
    void _log(const QString& message, quillory::LogTag tag = quillory::LogTag::normal);
    void _clear_log();
    // The job ended: no more waiting.
    void _end_wait();

signals:
    // The user gives up waiting for the service.
    void cancel_clicked();

private:
    void _show_waited();

    QPlainTextEdit* log_text;
    RoundedButton* _cancel_btn;
    QTimer _seconds;
    QElapsedTimer _waited;
    int _asking_block = -1;  // the asking line's block while waiting, else -1
    QString _asking_text;
};

}  // namespace quillory::ui
