/*
 * Asks the user through Qt's modal file dialog and message boxes, reached through a replaceable
 * set of functions. Both kinds of question end in one function, which turns the allowed answers
 * into buttons, runs the box and turns the pressed button back into an answer. Callers get their
 * answer as a return value, so they stand still until the box closes.
 */
#include "app/dialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <utility>

namespace quillory::ui {

// Finds the text label by the object name Qt gives it inside the box; when there is none, the box
// keeps its own layout. The text must be set before the call, since it is measured here.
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

namespace {

// Read in both directions: answers to buttons before the box opens, the pressed button to its
// answer afterwards.
constexpr std::pair<Answer, QMessageBox::StandardButton> BUTTONS[] = {
    {Answer::Yes, QMessageBox::Yes},
    {Answer::YesToAll, QMessageBox::YesToAll},
    {Answer::No, QMessageBox::No},
    {Answer::Cancel, QMessageBox::Cancel},
};

// The answers must include No or Cancel, because the escape and default buttons are picked from
// those two.
Answer ask_in_box(QWidget* parent, const QString& title, const QString& text, const QList<Answer>& answers) {
    QMessageBox::StandardButtons buttons;
    for (const auto& [answer, button] : BUTTONS)
        if (answers.contains(answer)) buttons |= button;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    const Answer closed = answers.contains(Answer::Cancel) ? Answer::Cancel : Answer::No;
    // Return, like Escape, gives the answer that changes nothing: a key pressed in haste
    // never writes a real name or removes a file.
    const QMessageBox::StandardButton safe = closed == Answer::Cancel ? QMessageBox::Cancel : QMessageBox::No;
    box.setEscapeButton(safe);
    box.setDefaultButton(safe);
    fit_to_text(box);
    const int chosen = box.exec();
    // A result that matches none of the offered buttons falls through to the closing answer.
    for (const auto& [answer, button] : BUTTONS)
        if (chosen == button && answers.contains(answer)) return answer;
    return closed;
}

}  // namespace

DialogSeam qt_dialogs() {
    return {
        [](QWidget* parent, const QString& title, const QString& start_dir, const QString& filters) {
            return QFileDialog::getOpenFileName(parent, title, start_dir, filters);
        },
        [](QWidget* parent, const QString& title, const QString& text, bool with_cancel) {
            return ask_in_box(parent, title, text,
                              with_cancel ? QList{Answer::Yes, Answer::No, Answer::Cancel} : QList{Answer::Yes, Answer::No});
        },
        ask_in_box,
    };
}

DialogSeam& dialog_seam() {
    static DialogSeam seam = qt_dialogs();
    return seam;
}

}  // namespace quillory::ui
