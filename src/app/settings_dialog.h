#pragma once
// The dialog in which the user enters the two API keys. Each field is saved to the key
// store whenever it loses the focus or Return is pressed in it, and on closing when its
// text changed since it was last saved. A save that fails says so in the dialog, and the
// first Close after it keeps the dialog open, so that the typed key is not lost unseen.

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quillory::ui {

struct KeyRow {
    QString label;
    QString key_name;
};

// The rows of the dialog, top to bottom.
const QList<KeyRow>& key_rows();

// What the window says when a setting could not be saved: "⚠ cannot save to …: why".
QString cannot_save(const QString& error);

class ApiKeysDialog : public QWidget {
    Q_OBJECT
public:
    // A new non-modal window belonging to main_window; it deletes itself when closed.
    explicit ApiKeysDialog(QWidget* main_window);

    // The key fields, in the order of key_rows().
    const QList<QLineEdit*>& fields() const { return _fields; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes, as in every dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _save(int row);
    void _save_changed();

    QList<QLineEdit*> _fields;
    // Why the last save failed; hidden while saving works.
    QLabel* _save_error = nullptr;
    // Each field's text as it was last saved, or as the dialog opened with it.
    QStringList _saved;
    // Set once the dialog closes: the focus leaving a field then is no edit to keep.
    bool _closing = false;
};

}  // namespace quillory::ui
