#include "app/dialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>

namespace quillory::ui {

void fit_to_text(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return;
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    // The style's own width cuts long lines short; a little room keeps them off the edge.
    label->setMinimumWidth(widest + label->fontMetrics().averageCharWidth());
    label->setWordWrap(false);
}

DialogSeam& dialog_seam() {
    static DialogSeam seam{
        [](QWidget* parent, const QString& title, const QString& start_dir, const QString& filters) {
            return QFileDialog::getOpenFileName(parent, title, start_dir, filters);
        },
        [](QWidget* parent, const QString& title, const QString& text, bool with_cancel) {
            const auto buttons = with_cancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                             : QMessageBox::Yes | QMessageBox::No;
            QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
            box.setEscapeButton(with_cancel ? QMessageBox::Cancel : QMessageBox::No);
            fit_to_text(box);
            switch (box.exec()) {
            case QMessageBox::Yes: return Answer::Yes;
            case QMessageBox::No: return Answer::No;
            default: return with_cancel ? Answer::Cancel : Answer::No;
            }
        },
    };
    return seam;
}

}  // namespace quillory::ui
