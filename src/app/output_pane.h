#pragma once
// The output pane: the log lines of the window and of its jobs, each coloured by its tag.

#include "core/log.h"

#include <QFrame>
#include <QPlainTextEdit>

namespace quillory::ui {

// Object name "output_pane"; its text is "log_text".
class OutputPane : public QFrame {
    Q_OBJECT
public:
    explicit OutputPane(QWidget* parent);

public slots:
    // Appends one line and keeps the end of the output in view.
    void _log(const QString& message, quillory::LogTag tag = quillory::LogTag::normal);
    void _clear_log();

private:
    QPlainTextEdit* log_text;
};

}  // namespace quillory::ui
