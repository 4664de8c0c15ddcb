#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quillory::ui {

DialogSeam& dialog_seam() {
    static DialogSeam seam{
        [](QWidget* parent, const QString& title, const QString& start_dir, const QString& filters) {
            return QFileDialog::getOpenFileName(parent, title, start_dir, filters);
        },
        [](QWidget* parent, const QString& title, const QString& text, bool with_cancel) {
            const auto buttons = with_cancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                             : QMessageBox::Yes | QMessageBox::No;
            const auto escape = with_cancel ? QMessageBox::Cancel : QMessageBox::No;
            switch (QMessageBox::question(parent, title, text, buttons, escape)) {
            case QMessageBox::Yes: return Answer::Yes;
            case QMessageBox::No: return Answer::No;
            default: return with_cancel ? Answer::Cancel : Answer::No;
            }
        },
    };
    return seam;
}

}  // namespace quillory::ui
