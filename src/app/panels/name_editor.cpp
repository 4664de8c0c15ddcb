/*
 * Shows the fake names of a preview in a table, one row per track of the mockup, and lets the user
 * edit them with undo. The list _names is the truth and the table only its picture. Edits, pastes,
 * clearing and new previews go through _change, which pushes an undo step; the step's redo calls
 * _set_names, and _show_rows then redraws the table. The redraw sets off the table's own change
 * signal, so the _showing flag marks it as not being the user's edit. The plan and the track count
 * decide how many rows there are and which of them repeat earlier plays.
 */
#include "app/panels/name_editor.h"

#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "app/panels/edge_scroll_bar.h"
#include "app/widget_style.h"
#include "core/text/text.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUndoCommand>
#include <algorithm>

namespace quillory::ui {

namespace {

// Whole minutes, with the seconds cut off and not rounded: 3725 gives "01:02". The hours are not
// wrapped at 24, so 90000 gives "25:00".
QString clock(qint64 t) { return QString::asprintf("%02lld:%02lld", t / 3600, t / 60 % 60); }

// The cell's item, made once and then changed in place: an edit's own item lives on while
// the rows show its change.
QTableWidgetItem* put(QTableWidget* table, int row, int column, const QString& text, const QString& colour, bool editable) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    // setText is skipped for an unchanged text, but the colour and flags below can still emit
    // itemChanged, so callers rely on _showing as well.
    if (item->text() != text) item->setText(text);
    item->setForeground(QColor(colour));
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// One step of the names: an edit, a paste, "clear" or a preview's names.
class NameEditor::NamesChange : public QUndoCommand {
public:
    // Keeps both whole lists and no difference between them, so any kind of change is undone the
    // same way. The plan is not part of a step: undo puts old names against the plan shown now.
    NamesChange(NameEditor* editor, QStringList before, QStringList after)
        : editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
    void undo() override { editor_->_set_names(before_); }
    // Also called by the stack when the step is pushed, and this is how a change first takes
    // effect.
    void redo() override { editor_->_set_names(after_); }

private:
    NameEditor* editor_;
    QStringList before_, after_;
};

NameTable::NameTable(QWidget* parent) : QTableWidget(parent) {}

// Hands the base class NoHint, so that it closes the editor without moving by rules of its own,
// and then moves here according to the real hint. Return stops at the last editable row: with 10
// plays and 14 tracks, rows 10 to 13 are repeats and cannot be edited, so Return in row 9 stays
// there. The next cell is only selected; typing opens it. Escape matches neither branch and stays
// in its cell.
void NameTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const int row = currentRow();
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // Return: on to the next name, as in a list typed line by line.
        if (row + 1 < rowCount() && item(row + 1, NAME_COLUMN) && item(row + 1, NAME_COLUMN)->flags() & Qt::ItemIsEditable)
            setCurrentCell(row + 1, NAME_COLUMN);
    } else if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // Tab leaves the table, so that the keyboard is never trapped in it.
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    }
}

// Return opens the current cell for editing, the counterpart to closeEditor, where Return ends an
// edit and goes one row down.
void NameTable::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        edit(currentIndex());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// The editor starts hidden as a plain child of the root window. It enters the paned window with
// the first _fill_editor and leaves it again in _remove_names.
NameEditor::NameEditor(QWidget* root_window, QSplitter* paned_window)
    : QFrame(root_window), root(root_window), pane(paned_window) {
    setObjectName(QStringLiteral("name_editor"));
    hide();
    set_background(this, BG2);
    QVBoxLayout* column = region_column(this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 2);
    header->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("edit names before generating  (one per play)"), this);
    title->setFont(ui_font(10));
    set_foreground(title, DIM);
    header->addWidget(title);
    header->addStretch(1);
    _real_toggle = new QCheckBox(QStringLiteral("real tracks"), this);
    _real_toggle->setObjectName(QStringLiteral("real_toggle"));
    _real_toggle->setToolTip(QStringLiteral("shows the real track of each play; off for sharing a screen"));
    _real_toggle->setFont(ui_font(9));
    // Set before the toggled handler is connected below, and right without it, as the column is
    // visible to begin with.
    _real_toggle->setChecked(true);
    _real_toggle->setStyleSheet(QStringLiteral("QCheckBox { color: %1; background: %2; border: 1px solid %2; padding: 0 2px; }"
                                               "QCheckBox:focus { border-color: %3; }")
                                    .arg(FAINT, BG2, ACCENT));
    header->addWidget(_real_toggle);
    auto* clear = new QPushButton(QStringLiteral("clear"), this);
    clear->setObjectName(QStringLiteral("clear_btn"));
    clear->setToolTip(QStringLiteral("empties the names; Ctrl+Z in the table brings them back"));
    clear->setFont(ui_font(9));
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %2; padding: 0 2px; }"
                                        "QPushButton:focus { border-color: %3; }")
                             .arg(FAINT, BG2, ACCENT));
    connect(clear, &QPushButton::clicked, this, &NameEditor::_clear_editor);
    add_with_gaps(header, clear, {4, 0, 0, 0});
    column->addLayout(header);

    _table = new NameTable(this);
    _table->setObjectName(QStringLiteral("editor_text"));
    _table->setColumnCount(4);
    _table->setHorizontalHeaderLabels({QStringLiteral("start"), QStringLiteral("real track"), QStringLiteral("fake name"), QString()});
    _table->setFont(mono_font(11));
    _table->setFrameShape(QFrame::NoFrame);
    _table->setShowGrid(false);
    _table->setWordWrap(false);
    _table->verticalHeader()->hide();
    // Rows as close as the lines of a list, so that a short window still shows five.
    _table->verticalHeader()->setMinimumSectionSize(1);
    _table->verticalHeader()->setDefaultSectionSize(_table->fontMetrics().lineSpacing() + 4);
    _table->horizontalHeader()->setFont(ui_font(9));
    _table->horizontalHeader()->setSectionResizeMode(TIME_COLUMN, QHeaderView::ResizeToContents);
    _table->horizontalHeader()->setSectionResizeMode(REAL_COLUMN, QHeaderView::Stretch);
    _table->horizontalHeader()->setSectionResizeMode(NAME_COLUMN, QHeaderView::Stretch);
    _table->horizontalHeader()->setSectionResizeMode(MARK_COLUMN, QHeaderView::ResizeToContents);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    // Lets Tab leave the table when no cell is being edited; closeEditor does the same for a cell
    // that is.
    _table->setTabKeyNavigation(false);
    _table->setStyleSheet(QStringLiteral("QTableWidget { background: %1; color: %2; selection-background-color: %3;"
                                         " selection-color: %2; }"
                                         "QHeaderView::section { background: %1; color: %4; border: none; padding: 0 4px; }")
                              .arg(BG2, ACCENT, BG3, FAINT));
    // The filter sees a key before the table does, which would otherwise handle copying itself or
    // take a key as the start of an edit.
    _table->installEventFilter(this);
    connect(_table, &QTableWidget::itemChanged, this, &NameEditor::_on_cell_changed);
    // Only hides the column. Its cells are still filled, so showing it again needs no redraw.
    connect(_real_toggle, &QCheckBox::toggled, this, [this](bool shown) { _table->setColumnHidden(REAL_COLUMN, !shown); });
    // The scroll bar stands at the pane's right edge, in line with the output's; five rows at least.
    add_view_with_edge_bar(column, _table, {8, 0, 8, 8},
                           _table->horizontalHeader()->sizeHint().height() + 5 * _table->verticalHeader()->defaultSectionSize());
}

// Handles the list's shortcuts only while no cell is being edited, so that undo, copy and paste
// inside an open cell act on that cell's text. Returning true keeps the key from the table.
bool NameEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table && event->type() == QEvent::KeyPress && !_table->editing()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            _undo.undo();
            return true;
        }
        if (key->matches(QKeySequence::Redo)) {
            _undo.redo();
            return true;
        }
        // The whole list as lines, as a names file holds them.
        if (key->matches(QKeySequence::Copy)) {
            // Copies the names alone, whatever cell is selected; the real tracks do not reach the
            // clipboard.
            QGuiApplication::clipboard()->setText(names_text());
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            // Replaces the whole list and does not insert at the current row. It goes through
            // _change, so one undo brings the former names back.
            _change(text::edited_name_lines(QGuiApplication::clipboard()->text()));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NameEditor::_fill_editor(const PreviewNames& preview) {
    // Set before _change, because the redraw it causes reads the plan.
    _plan = preview.plan;
    _change(preview.names);
    if (parentWidget() == pane) return;  // the user's division stays
    // Index 0 puts the editor above the output pane, and inserting makes it a child of the pane,
    // which the check above looks for next time.
    pane->insertWidget(0, this);
    pane->setStretchFactor(0, 1);
    show();
    pane->refresh();  // the sash before the output pane counts before the sizes are set
    // The editor takes what its rows need, down to its least and up to half; the output
    // pane keeps the rest, so that a generation's lines stay in view below the names.
    const int total = pane->sizes().value(0) + pane->sizes().value(1);
    const int least = minimumSizeHint().height();  // holds five rows
    const int need = least + int(std::max(0, _table->rowCount() - 5)) * _table->verticalHeader()->defaultSectionSize();
    // With a least height of 150, rows of 20 and a total of 600, 8 rows need 150 + 3 * 20 = 210
    // and get it, while 15 rows need 350 and are held to 300. The inner max matters in a short
    // window: at a total of 200, half would be 100, below the least, and std::clamp requires its
    // lower bound not to exceed the upper.
    const int editor = std::clamp(need, least, std::max(least, total / 2));
    pane->setSizes({editor, total - editor});
}

// Changes which rows and times are shown, but neither the names nor the undo steps. Names beyond a
// lowered track count stay in _names and show again when the count rises.
void NameEditor::follow(int tracks, qint64 start_nudge, qint64 end_nudge) {
    if (tracks == _tracks && start_nudge == _start_nudge && end_nudge == _end_nudge) return;
    _tracks = tracks;
    _start_nudge = start_nudge;
    _end_nudge = end_nudge;
    _show_rows();
}

// With a plan loaded the rows stay and are marked as fill-up names. The focus goes to the table
// because the undo key is caught only there.
void NameEditor::_clear_editor() {
    if (_names.isEmpty()) return;
    _change({});
    _table->setFocus(Qt::OtherFocusReason);
    emit log(QStringLiteral("names cleared."), LogTag::normal);
}

// Calls _set_names directly, so the removal itself leaves no undo step. The plan is emptied first:
// with neither plays nor names the redraw comes to no rows.
void NameEditor::_remove_names() {
    _undo.clear();
    _plan = {};
    _set_names({});
    if (parentWidget() != pane) return;
    hide();
    setParent(root);  // out of the paned window; the output pane fills it again
}

// An empty result becomes nullopt, so a caller can tell "no names given" from a list. The text
// passes through the same line rules as a paste.
std::optional<QStringList> NameEditor::_get_editor_names() const {
    const QStringList names = text::edited_name_lines(names_text());
    if (names.isEmpty()) return std::nullopt;
    return names;
}

// The way in for changes that can be undone. An equal list is dropped, so closing a cell without
// changing it leaves no empty step to undo.
void NameEditor::_change(const QStringList& names) {
    if (names == _names) return;
    _undo.push(new NamesChange(this, _names, names));
}

// Must not go through _change: undo and redo call it while the stack is at work, and a push from
// there would add a step for the step.
void NameEditor::_set_names(const QStringList& names) {
    _names = names;
    _show_rows();
}

// The rows with a name of their own; the rows after them repeat. With 10 plays and 35 tracks it is
// 10, leaving 25 repeats; with 20 plays and 12 tracks it is 12. Without a plan each name is its
// own row.
qsizetype NameEditor::_named_rows() const {
    if (_plan.plays.isEmpty()) return _names.size();
    return std::min<qsizetype>(_tracks, _plan.plays.size());
}

void NameEditor::_show_rows() {
    // Has to stay set until the last cell is written; otherwise _on_cell_changed would take the
    // redraw for typing and push undo steps.
    _showing = true;
    const qsizetype plays = _plan.plays.size();
    const qsizetype named = _named_rows();
    const qsizetype rows = plays == 0 ? named : _tracks;
    _table->setRowCount(int(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        const bool repeat = i >= named;
        // The test for 0 guards the modulo. With 10 named rows, row 12 shows the name at index 2,
        // the third, and its tip says "repeat of play 3". value() gives an empty text where the
        // list is shorter than the rows, which leads to the fill-up mark.
        const QString name = named == 0 ? QString() : _names.value(i % named);
        QStringList marks, tips;
        QString mark_colour = FAINT;
        if (const QStringList real = _plan.real->found_in(name); !real.isEmpty()) {
            marks << QStringLiteral("⚠");
            tips << QStringLiteral("shows a real text: “") + real.join(QStringLiteral("”, “")) + QStringLiteral("”");
            mark_colour = WARN;
        }
        if (repeat) {
            marks << QStringLiteral("↻");
            tips << QStringLiteral("repeat of play %1").arg(i % named + 1);
        } else if (name.isEmpty()) {
            marks << QStringLiteral("+");
            tips << QStringLiteral("fill-up name: the generation gives this play a name of its own");
        }
        QString time, real;
        if (plays > 0) {
            // Repeats occur here only when the tracks outnumber the plays; the named rows then
            // equal the plays, so this play and the name above come from the same index.
            const PlannedPlay& play = _plan.plays.at(i % plays);
            // Takes i itself and not the wrapped index, so a repeat is asked for its own start
            // time. The cell stays blank when there is none.
            if (const std::optional<qint64> t = planned_start(_plan, i, _start_nudge, _end_nudge)) time = clock(*t);
            real = play.real;
            if (play.missing) {
                marks << QStringLiteral("∅");
                tips << QStringLiteral("file missing: the mockup has no file to link for it");
            }
            if (play.type == PlayType::streamed) {
                marks << QStringLiteral("≈");
                tips << QStringLiteral("streamed: the mockup keeps its address");
            }
        }
        put(_table, int(i), TIME_COLUMN, time, DIM, false);
        put(_table, int(i), REAL_COLUMN, real, DIM, false);
        put(_table, int(i), NAME_COLUMN, name, repeat ? DIM : ACCENT, !repeat);
        put(_table, int(i), MARK_COLUMN, marks.join(QLatin1Char(' ')), mark_colour, false)->setToolTip(tips.join(QLatin1Char('\n')));
    }
    // Gives the table a current cell on its first rows, so that keys work without a click. A cell
    // already current is kept, so a redraw does not move the user.
    if (_table->currentRow() < 0 && rows > 0) _table->setCurrentCell(0, NAME_COLUMN);
    _showing = false;
}

// Only the user's edits in the name column pass. Repeats cannot be edited, so the row is directly
// the index into the names.
void NameEditor::_on_cell_changed(QTableWidgetItem* item) {
    if (_showing || item->column() != NAME_COLUMN) return;
    QStringList names = _names;
    while (names.size() <= item->row()) names.append(QString());
    // The list was padded up to this row first: typing in row 7 with 5 names adds empty ones for
    // rows 5 to 7, and rows 5 and 6 remain fill-ups. The work is done on a copy, since _change
    // compares it with _names and keeps _names as the state to undo to.
    names[item->row()] = item->text().trimmed();
    _change(names);
}

}  // namespace quillory::ui
