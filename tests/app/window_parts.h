#pragma once
// The window's parts, reached from its root widget by their object names.

#include "app/app.h"
#include "app/panels/history_panel.h"
#include "app/panels/method_panel.h"
#include "app/panels/mockup_row.h"
#include "app/panels/name_editor.h"
#include "app/panels/output_pane.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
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
inline QPlainTextEdit* editor_text(const QWidget* root) { return part<QPlainTextEdit>(root, "editor_text"); }
inline quillory::ui::TrackCountControl* track_count_ctrl(const QWidget* root) {
    return part<quillory::ui::TrackCountControl>(root, "track_count");
}
// "preview_btn", "gen_btn", "clean_btn", "browse_btn".
inline quillory::ui::RoundedButton* button(const QWidget* root, const char* name) {
    return part<quillory::ui::RoundedButton>(root, name);
}

// The regions of the window's column top to bottom, each the widget inside its gaps; the
// regions of the history and method panels stand in the panel's place.
inline QList<QWidget*> regions(const QWidget* column_owner) {
    QList<QWidget*> list;
    QLayout* column = column_owner->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* region = column->itemAt(i)->layout()->itemAt(0)->widget();
        if (qobject_cast<quillory::ui::HistoryPanel*>(region) || qobject_cast<quillory::ui::MethodPanel*>(region))
            list += regions(region);
        else
            list << region;
    }
    return list;
}

}  // namespace window_parts
