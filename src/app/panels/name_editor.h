#pragma once
// The name editor pane: a preview's names, edited line by line before generating. It
// enters the paned window above the output pane with the first list of names and leaves
// it when cleared.

#include <QFrame>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <optional>

namespace quillory::ui {

// Object name "name_editor"; its text is "editor_text". Built hidden, outside the pane.
class NameEditor : public QFrame {
    Q_OBJECT
public:
    NameEditor(QWidget* root, QSplitter* pane);

    // The edited names, one a line, trimmed; a blank line stays as the place of a track
    // without a name; absent when there is no name.
    std::optional<QStringList> _get_editor_names() const;

public slots:
    // Shows the names; the pane enters at 200 over 120 pixels, or keeps the user's division.
    void _fill_editor(const QStringList& names);
    // Empties the editor and takes its pane out; the output pane fills the paned window again.
    void _clear_editor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* root;
    QSplitter* pane;
    QPlainTextEdit* editor_text;
};

}  // namespace quillory::ui
