#pragma once
// The name editor pane: a preview's names, edited line by line before generating. It
// enters the paned window above the output pane with the first list of names and leaves
// it when cleared.

#include "core/log.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <optional>

namespace quillory::ui {

// Object name "name_editor"; its text is "editor_text", its "clear" button "clear_btn".
// Built hidden, outside the pane. The text shows at least 5 lines however small the window.
class NameEditor : public QFrame {
    Q_OBJECT
public:
    NameEditor(QWidget* root, QSplitter* pane);

    // The edited names, one a line, trimmed; a blank line stays as the place of a track
    // without a name; absent when there is no name.
    std::optional<QStringList> _get_editor_names() const;

public slots:
    // Shows the names. The pane enters above the output pane as tall as its names need, at
    // most half of the paned window, or keeps the user's division.
    void _fill_editor(const QStringList& names);
    // "clear": empties the editor as one edit that Ctrl+Z (Cmd+Z) in it takes back; the pane
    // stays, so that the names can come back.
    void _clear_editor();
    // The names belong to another history: they go for good (no undo) and the pane leaves the
    // paned window; the output pane fills it again.
    void _remove_names();

signals:
    void log(const QString& message, quillory::LogTag tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* root;
    QSplitter* pane;
    QPlainTextEdit* editor_text;
};

}  // namespace quillory::ui
