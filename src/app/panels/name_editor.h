#pragma once
// The name editor pane: the planned mockup as a table, one row per play, with its start, the
// real track it plays, its fake name (edited in place) and a mark of what the row needs. It
// enters the paned window above the output pane with the first preview and leaves it when its
// names belong to another history.

#include "core/jobs/job_channel.h"
#include "core/log.h"

#include <QCheckBox>
#include <QFrame>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QUndoStack>
#include <optional>

namespace quillory::ui {

// Columns of the table.
enum NameColumn { TIME_COLUMN, REAL_COLUMN, NAME_COLUMN, MARK_COLUMN };

// The table: Return edits the row and, once edited, moves to the next; Tab leaves it.
class NameTable : public QTableWidget {
    Q_OBJECT
public:
    explicit NameTable(QWidget* parent);
    // A name is being typed into a cell.
    bool editing() const { return state() == EditingState; }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Object name "name_editor"; its table is "editor_text", its "clear" button "clear_btn", the
// toggle of the real column "real_toggle". Built hidden, outside the pane.
class NameEditor : public QFrame {
    Q_OBJECT
public:
    NameEditor(QWidget* root, QSplitter* pane);

    // The edited names, one a play, trimmed; a blank one stays as the place of a play without
    // a name; absent when there is no name.
    std::optional<QStringList> _get_editor_names() const;
    // The names as lines, as copied and pasted.
    QString names_text() const { return _names.join(QLatin1Char('\n')); }

public slots:
    // A preview's names and plays. The pane enters above the output pane as tall as its rows
    // need, at most half of the paned window, or keeps the user's division. One Ctrl+Z (Cmd+Z)
    // brings back the names it replaced.
    void _fill_editor(const PreviewNames& preview);
    // The rows follow the mockup's track count and nudges (in seconds).
    void follow(int tracks, qint64 start_nudge, qint64 end_nudge);
    // "clear": empties the names as one edit that Ctrl+Z (Cmd+Z) takes back; the pane stays.
    void _clear_editor();
    // The names belong to another history: they go for good (no undo) and the pane leaves the
    // paned window; the output pane fills it again.
    void _remove_names();

signals:
    void log(const QString& message, quillory::LogTag tag);

private:
    class NamesChange;
    // The names become `names` as one step of the undo stack.
    void _change(const QStringList& names);
    void _set_names(const QStringList& names);
    void _show_rows();
    // The plays that have a name of their own; the rest repeat them.
    qsizetype _named_rows() const;
    void _on_cell_changed(QTableWidgetItem* item);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* root;
    QSplitter* pane;
    NameTable* _table;
    QCheckBox* _real_toggle;
    QUndoStack _undo;
    QStringList _names;
    PlannedPlays _plan;
    int _tracks = 0;
    qint64 _start_nudge = 0, _end_nudge = 0;
    bool _showing = false;  // the rows are being shown: cell changes are no edits
};

}  // namespace quillory::ui
