#pragma once
// The window's parts, reached from its root widget by their object names.

#include "app/app.h"
#include "app/controls/arrow_control.h"
#include "app/panels/history_panel.h"
#include "app/panels/method_panel.h"
#include "app/panels/mockup_row.h"
#include "app/panels/name_editor.h"
#include "app/panels/output_pane.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace window_parts {

template <class T = QWidget>
T* part(const QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << "no part named " << name;
    return found;
}

inline quillory::ui::HistoryPanel* history_panel(const QWidget* root) {
    return part<quillory::ui::HistoryPanel>(root, "history_panel");
}
inline quillory::ui::MethodPanel* method_panel(const QWidget* root) {
    return part<quillory::ui::MethodPanel>(root, "method_panel");
}
inline quillory::ui::NameEditor* name_editor(const QWidget* root) { return part<quillory::ui::NameEditor>(root, "name_editor"); }
inline quillory::ui::OutputPane* output_pane(const QWidget* root) { return part<quillory::ui::OutputPane>(root, "output_pane"); }
inline quillory::ui::MockupRow* mockup_row(const QWidget* root) {
    return part<quillory::ui::MockupRow>(root, "sablewick_row");
}
inline QSplitter* paned_window(const QWidget* root) { return part<QSplitter>(root, "paned_window"); }
inline QPlainTextEdit* log_text(const QWidget* root) { return part<QPlainTextEdit>(root, "log_text"); }
inline quillory::ui::NameTable* editor_text(const QWidget* root) { return part<quillory::ui::NameTable>(root, "editor_text"); }
// The fake names the table shows in its rows that take a name of their own, one a line.
inline QString table_names(const QWidget* root) {
    QStringList names;
    const QTableWidget* table = editor_text(root);
    for (int row = 0; row < table->rowCount(); ++row)
        if (const QTableWidgetItem* item = table->item(row, quillory::ui::NAME_COLUMN); item->flags() & Qt::ItemIsEditable)
            names << item->text();
    return names.join(QLatin1Char('\n'));
}
// The cell's field while a name is typed into it.
inline QLineEdit* name_field(const QWidget* root) {
    for (QLineEdit* field : editor_text(root)->viewport()->findChildren<QLineEdit*>())
        if (!field->isHidden()) return field;  // a closed one is hidden until it goes
    return nullptr;
}
// Types a name over the fake name of a row as a user does: Return edits the cell, the typed
// text replaces it, Return confirms.
inline void type_name(const QWidget* root, int row, const QString& name) {
    quillory::ui::NameTable* table = editor_text(root);
    table->setCurrentCell(row, quillory::ui::NAME_COLUMN);
    QTest::keyClick(table, Qt::Key_Return);
    QLineEdit* field = name_field(root);
    ASSERT_TRUE(field) << "no field to type into at row " << row;
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();  // the table takes the name on the next turn
}
inline quillory::ui::TrackCountControl* track_count_ctrl(const QWidget* root) {
    return part<quillory::ui::TrackCountControl>(root, "track_count");
}
// Inside a nudge or track count control: an arrow by its text ("<" or ">"), the timer
// that repeats a held arrow's step, the track count's entry.
inline quillory::ui::ArrowLabel* arrow(const QWidget* control, const QString& text) {
    for (auto* a : control->findChildren<quillory::ui::ArrowLabel*>())
        if (a->text() == text) return a;
    ADD_FAILURE() << "no arrow " << text.toStdString();
    return nullptr;
}
inline QTimer* repeat_timer(const QWidget* control) { return part<QTimer>(control, "repeat_timer"); }
inline QLineEdit* count_entry(const QWidget* control) { return part<QLineEdit>(control, ""); }
// "preview_btn", "gen_btn", "clean_btn", "browse_btn".
inline quillory::ui::RoundedButton* button(const QWidget* root, const char* name) {
    return part<quillory::ui::RoundedButton>(root, name);
}

// The regions of the window's column top to bottom that are shown, each the widget inside
// its gaps; the regions of the history and method panels stand in the panel's place.
inline QList<QWidget*> regions(const QWidget* column_owner) {
    QList<QWidget*> list;
    QLayout* column = column_owner->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* region = column->itemAt(i)->layout()->itemAt(0)->widget();
        if (region->isHidden()) continue;  // takes no room, and no gaps either
        if (qobject_cast<quillory::ui::HistoryPanel*>(region) || qobject_cast<quillory::ui::MethodPanel*>(region))
            list += regions(region);
        else
            list << region;
    }
    return list;
}

}  // namespace window_parts
