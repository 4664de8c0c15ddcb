#pragma once
// The questions the window asks its user: the file-open dialog and the message boxes.
// They go through one seam so that tests can answer without a human.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

namespace quillory::ui {

// YesToAll: the button "Yes to All".
enum class Answer { Yes, YesToAll, No, Cancel };

struct DialogSeam {
    // The chosen path, or empty when cancelled. filters as in QFileDialog ("NML files (*.nml);;…").
    std::function<QString(QWidget* parent, const QString& title, const QString& start_dir, const QString& filters)>
        open_file;
    // A yes/no question, or yes/no/cancel when with_cancel; closing the box, Escape and Return
    // count as No (Cancel).
    std::function<Answer(QWidget* parent, const QString& title, const QString& text, bool with_cancel)> ask;
    // A question with these answers as its buttons; closing the box, Escape and Return count
    // as Cancel when it is one of them, else as No.
    std::function<Answer(QWidget* parent, const QString& title, const QString& text, const QList<Answer>& answers)>
        choose;
};

// The toolkit's own file dialog and message boxes, which wait for a human.
DialogSeam qt_dialogs();

// The process-wide seam, qt_dialogs() at the start; tests swap its members.
DialogSeam& dialog_seam();

// Makes a message box as wide as its longest line, so that no line runs into its edge.
void fit_to_text(QMessageBox& box);

}  // namespace quillory::ui
