// The method panel: the method list and its custom list row, the boosters, the command
// buttons, the name editor pane and the preview command.
#include "command_fixture.h"

#include "app/dialogs.h"
#include "app/palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTextBlock>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

using namespace quillory;
using namespace quillory::ui;
using command_fixture::Desk;
using namespace window_parts;

namespace {

// The label as shown: "&&" stands for a plain "&", a single "&" would mark a shortcut key.
QString shown(const QAbstractButton* button) {
    QString text = button->text();
    EXPECT_FALSE(QString(text).remove("&&").contains('&')) << text.toStdString();
    return text.replace("&&", "&");
}

QRadioButton* radio(App* app, const QString& label) {
    for (QRadioButton* r : app->root->findChildren<QRadioButton*>())
        if (shown(r) == label) return r;
    return nullptr;
}

QString fill_of(QWidget* button) {
    return QColor(button->grab().toImage().pixel(4, button->height() / 2)).name();
}

class Panel : public Desk {
protected:
    // The names arrive as a preview's result through the poll.
    void deliver(const QStringList& names) { preview_gives(names); }
};

}  // namespace

TEST_F(Panel, MethodsBoostersAndCommandButtons) {
    // The method's text, as the command line takes it, and its label.
    const std::pair<QString, QString> methods[] = {
        {"claude", "Claude API  (recommended)"},
        {"gemini", "Gemini API"},
        {"auto", "auto-generate  (swap rules)"},
        {"shuffle_mix", "remix names from this tracklist"},
        {"word_scramble", "🎲  scramble words within each track"},
        {"txt_default", "mockup-fake-names.txt"},
        {"txt_custom", "custom .txt file…"},
    };
    QStringList labels;
    for (QRadioButton* r : root->findChildren<QRadioButton*>()) labels << shown(r);
    QStringList expected_labels;
    for (const auto& [value, label] : methods) expected_labels << label;
    EXPECT_EQ(labels, expected_labels);
    EXPECT_TRUE(radio(app, "Claude API  (recommended)")->isChecked());

    for (const auto& [value, label] : methods) {
        radio(app, label)->click();
        EXPECT_EQ(name_method_text(method_panel(root)->method.get()), value);
        for (QRadioButton* r : root->findChildren<QRadioButton*>()) EXPECT_EQ(r->isChecked(), shown(r) == label);
    }
    // Clicking the chosen one again keeps it chosen.
    radio(app, "Gemini API")->click();
    radio(app, "Gemini API")->click();
    EXPECT_EQ(method_panel(root)->method.get(), NameMethod::gemini);
    EXPECT_TRUE(radio(app, "Gemini API")->isChecked());

    const QList<QCheckBox*> checks = method_panel(root)->findChildren<QCheckBox*>();
    ASSERT_EQ(checks.size(), 4);
    EXPECT_EQ(shown(checks[0]), "🔀  cross-track mix  — swap artists & titles between tracks");
    EXPECT_EQ(shown(checks[1]), "🎲  word scramble  — remix words within each track");
    EXPECT_EQ(shown(checks[2]), "links in a folder of their own");
    EXPECT_EQ(shown(checks[3]), "leave out cover art");
    // Each choice's tip says what it hides.
    EXPECT_TRUE(checks[2]->toolTip().startsWith("hides the music folders' names: ")) << checks[2]->toolTip().toStdString();
    EXPECT_TRUE(checks[3]->toolTip().startsWith("hides the covers ")) << checks[3]->toolTip().toStdString();
    for (QCheckBox* check : checks) EXPECT_FALSE(check->isChecked()) << shown(check).toStdString();
    checks[1]->click();
    EXPECT_FALSE(method_panel(root)->cross.get());
    EXPECT_TRUE(method_panel(root)->scramble.get());
    method_panel(root)->cross.set(true);
    EXPECT_TRUE(checks[0]->isChecked());

    // The heading stands above the method list, the buttons below the boosters.
    root->show();
    QLabel* method_label = nullptr;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == "fake name method") method_label = l;
    ASSERT_TRUE(method_label);
    const auto y = [&](QWidget* w) { return w->mapTo(root, QPoint(0, 0)).y(); };
    EXPECT_LT(y(method_label) + method_label->height(), y(radio(app, "Claude API  (recommended)")));
    EXPECT_LT(y(radio(app, "custom .txt file…")), y(checks[0]));
    // The mockup's two choices side by side under the boosters, right above "generate mockup".
    EXPECT_GT(y(checks[2]), y(checks[1]));
    EXPECT_EQ(y(checks[3]), y(checks[2]));
    EXPECT_LT(checks[2]->x() + checks[2]->width(), checks[3]->x());
    EXPECT_GT(y(button(root, "preview_btn")), y(checks[2]) + checks[2]->height());
    EXPECT_LT(y(button(root, "preview_btn")), y(paned_window(root)));

    // Left to right, 176 x 34 each; only "generate mockup" in the accent palette.
    EXPECT_LT(button(root, "preview_btn")->x(), button(root, "gen_btn")->x());
    EXPECT_LT(button(root, "gen_btn")->x(), button(root, "clean_btn")->x());
    for (RoundedButton* b : {button(root, "preview_btn"), button(root, "gen_btn"), button(root, "clean_btn")}) EXPECT_EQ(b->size(), QSize(176, 34));
    EXPECT_EQ(fill_of(button(root, "preview_btn")), BG3.toLower());
    EXPECT_EQ(fill_of(button(root, "gen_btn")), ACCENT.toLower());
    EXPECT_EQ(fill_of(button(root, "clean_btn")), BG3.toLower());
}

TEST_F(Panel, CommandButtonsSpeakThroughSignals) {
    MethodPanel* panel = method_panel(root);
    QSignalSpy preview(panel, &MethodPanel::preview_clicked);
    QSignalSpy generate(panel, &MethodPanel::generate_clicked);
    QSignalSpy cleanup(panel, &MethodPanel::cleanup_clicked);
    const std::pair<const char*, QSignalSpy*> buttons[] = {
        {"preview_btn", &preview}, {"gen_btn", &generate}, {"clean_btn", &cleanup}};
    for (const auto& [name, spy] : buttons) {
        QTest::mouseClick(button(root, name), Qt::LeftButton);
        EXPECT_EQ(preview.size() + generate.size() + cleanup.size(), spy->size()) << name;  // only its own
        EXPECT_EQ(spy->size(), 1) << name;
        preview.clear();
        generate.clear();
        cleanup.clear();
    }
    // The window runs the commands: without a loaded file they are refused in the output.
    EXPECT_EQ(log_lines().first(), "no nml file selected.");

    // While a job runs, the window tells the panel, which greys its buttons.
    app->_set_running(true);
    QTest::mouseClick(button(root, "gen_btn"), Qt::LeftButton);
    EXPECT_TRUE(generate.isEmpty());
    app->_set_running(false);
    EXPECT_TRUE(button(root, "gen_btn")->isEnabled());
}

TEST_F(Panel, CustomRowOnlyForTheCustomListAndKeepsThePath) {
    EXPECT_FALSE(part(root, "custom_row")->isVisibleTo(root));
    radio(app, "custom .txt file…")->click();
    EXPECT_TRUE(part(root, "custom_row")->isVisibleTo(root));
    QLineEdit* field = part(root, "custom_row")->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "/lists/names.txt");
    EXPECT_EQ(method_panel(root)->names_file.get(), "/lists/names.txt");

    radio(app, "auto-generate  (swap rules)")->click();
    EXPECT_FALSE(part(root, "custom_row")->isVisibleTo(root));
    EXPECT_EQ(method_panel(root)->names_file.get(), "/lists/names.txt");
    radio(app, "custom .txt file…")->click();
    EXPECT_TRUE(part(root, "custom_row")->isVisibleTo(root));
    EXPECT_EQ(field->text(), "/lists/names.txt");

    // "browse…" (spelt as the history's) stores a chosen file; cancelling keeps the path.
    EXPECT_EQ(button(root, "browse_txt_btn")->accessibleName(), "browse…");
    EXPECT_EQ(button(root, "browse_btn")->accessibleName(), "browse…");
    const DialogSeam saved = dialog_seam();
    QString title, filters, answer;
    dialog_seam().open_file = [&](QWidget*, const QString& t, const QString&, const QString& f) {
        title = t;
        filters = f;
        return answer;
    };
    QTest::mouseClick(button(root, "browse_txt_btn"), Qt::LeftButton);
    EXPECT_EQ(title, "Select fake names txt");
    EXPECT_TRUE(filters.startsWith("Text files (*.txt)"));
    EXPECT_EQ(method_panel(root)->names_file.get(), "/lists/names.txt");
    answer = "/other/list.txt";
    QTest::mouseClick(button(root, "browse_txt_btn"), Qt::LeftButton);
    EXPECT_EQ(field->text(), "/other/list.txt");
    dialog_seam() = saved;
}

// The editor enters above the output pane as tall as its names need, at most half of the
// paned window, so that the output keeps the rest; a division the user drags stays.
TEST_F(Panel, EditorPaneTakesWhatItsNamesNeedUpToHalfAndKeepsTheUsersDivision) {
    EXPECT_EQ(paned_window(root)->indexOf(name_editor(root)), -1);
    root->resize(600, 900);
    root->show();
    QApplication::processEvents();
    const int total = paned_window(root)->height() - 8;  // the sash: 6 pixels and 1 of space on each side
    const int least = name_editor(root)->minimumSizeHint().height();
    const int line = editor_text(root)->verticalHeader()->defaultSectionSize();  // a row

    QStringList twelve;
    for (int i = 1; i <= 12; ++i) twelve << QString("Artist %1 - Title %1").arg(i);
    deliver(twelve.first(3));
    EXPECT_EQ(paned_window(root)->indexOf(name_editor(root)), 0);
    EXPECT_EQ(paned_window(root)->indexOf(output_pane(root)), 1);
    EXPECT_EQ(paned_window(root)->sizes(), (QList<int>{least, total - least}));  // five rows' room for three names

    name_editor(root)->_remove_names();
    deliver(twelve);
    EXPECT_EQ(table_names(root), twelve.join('\n'));
    const int twelve_rows = std::min(least + 7 * line, total / 2);
    EXPECT_EQ(paned_window(root)->sizes(), (QList<int>{twelve_rows, total - twelve_rows}));

    QStringList many;
    for (int i = 1; i <= 169; ++i) many << QString("Artist %1 - Title %1").arg(i);
    name_editor(root)->_remove_names();
    deliver(many);
    EXPECT_EQ(paned_window(root)->sizes(), (QList<int>{total / 2, total - total / 2}));

    paned_window(root)->setSizes({150, total - 150});  // the user drags the sash
    deliver({"Fake - One", "Fake - Two"});
    EXPECT_EQ(table_names(root), "Fake - One\nFake - Two");
    EXPECT_EQ(paned_window(root)->sizes(), (QList<int>{150, total - 150}));
}

// "clear" empties the list as one edit: Ctrl+Z (Cmd+Z) in the editor brings the names back,
// so the pane stays where it is; the output says what happened.
TEST_F(Panel, ClearIsSaidAndUndoneInTheEditor) {
    root->show();
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    deliver({"Fake - One", "Fake - Two"});
    type_name(root, 1, "Fake - Twox");  // an edit of the user's before the clear
    auto* clear = part<QPushButton>(root, "clear_btn");
    EXPECT_EQ(clear->text(), "clear");
    EXPECT_FALSE(clear->toolTip().isEmpty());
    app->_log("earlier line");
    clear->click();
    EXPECT_TRUE(table_names(root).isEmpty());
    EXPECT_FALSE(name_editor(root)->_get_editor_names().has_value());
    EXPECT_EQ(paned_window(root)->indexOf(name_editor(root)), 0);
    EXPECT_TRUE(editor_text(root)->hasFocus());
    EXPECT_EQ(log_text(root)->toPlainText(), "earlier line\nnames cleared.\n");
    EXPECT_EQ(log_text(root)->document()->lastBlock().previous().begin().fragment().charFormat().foreground().color().name(),
              TEXT.toLower());

    QTest::keyClick(editor_text(root), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "Fake - One\nFake - Twox");
    EXPECT_EQ(name_editor(root)->_get_editor_names(), (QStringList{"Fake - One", "Fake - Twox"}));

    // Nothing to clear: nothing said.
    clear->click();
    clear->click();
    EXPECT_EQ(log_text(root)->toPlainText(), "earlier line\nnames cleared.\nnames cleared.\n");

    // Names of another history go for good: no undo brings them back.
    deliver({"Fake - Three"});
    name_editor(root)->_remove_names();
    EXPECT_EQ(paned_window(root)->indexOf(name_editor(root)), -1);
    EXPECT_EQ(paned_window(root)->count(), 1);
    QTest::keyClick(editor_text(root), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(table_names(root).isEmpty());
}

// A new preview over typed names replaces them as one step: one Ctrl+Z (Cmd+Z) brings the
// typed names back, and the one after it the preview's own.
TEST_F(Panel, ANewPreviewOverTypedNamesIsOneUndo) {
    deliver({"Fake - One", "Fake - Two"});
    type_name(root, 0, "Typed - Name");
    deliver({"New - One", "New - Two"});
    EXPECT_EQ(table_names(root), "New - One\nNew - Two");
    QTest::keyClick(editor_text(root), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "Typed - Name\nFake - Two");
    QTest::keyClick(editor_text(root), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "Fake - One\nFake - Two");
}

TEST_F(Panel, EmptyListStillShowsThePane) {
    deliver({});
    EXPECT_EQ(paned_window(root)->indexOf(name_editor(root)), 0);
    EXPECT_TRUE(name_editor(root)->isVisibleTo(root));
    EXPECT_TRUE(table_names(root).isEmpty());
}

TEST_F(Panel, EditedNames) {
    struct Case {
        QString text;
        std::optional<QStringList> names;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"   \n\n  \t\n ", std::nullopt},
        // A blank line is the place of a track without a name; blank lines at the end are none.
        {"   Alpha - One  \n\nBeta - Two", QStringList{"Alpha - One", "", "Beta - Two"}},
        {" \nDelta\n  \n\n", QStringList{"", "Delta"}},
        {"\u3000Gamma\u00a0- Three\u2003\n", QStringList{"Gamma\u00a0- Three"}},  // Unicode white space at the ends
    };
    deliver({"Earlier - Name"});
    for (const Case& c : cases) {
        // Pasted whole, as lines of a names file.
        QGuiApplication::clipboard()->setText(c.text);
        QTest::keyClick(editor_text(root), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name_editor(root)->_get_editor_names(), c.names) << c.text.toStdString();
    }
}

// The whole list travels as lines: copied out of the table, pasted into it as one edit.
TEST_F(Panel, TheNamesCopyAndPasteAsLines) {
    deliver({"One - A", "Two - B", "Three - C"});
    QTest::keyClick(editor_text(root), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "One - A\nTwo - B\nThree - C");
    QGuiApplication::clipboard()->setText("Four - D\n  Five - E  \n");
    QTest::keyClick(editor_text(root), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "Four - D\nFive - E");
    QTest::keyClick(editor_text(root), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "One - A\nTwo - B\nThree - C");
}

TEST_F(Panel, PreviewRefusalsKeepEarlierOutput) {
    app->_log("earlier line");
    QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
    EXPECT_EQ(log_lines(), (QStringList{"earlier line", "no nml file selected."}));

    // A history that vanished since loading.
    const QString gone = write_history("history_2024y05m17d_22h10m03s.nml", {"A - B.mp3"});
    app->_set_nml(gone);
    QFile::remove(gone);
    QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
    EXPECT_EQ(log_lines().last(), "no nml file selected.");

    app->_set_nml(write_history("set.nml", {"A - B.mp3"}));
    radio(app, "custom .txt file…")->click();
    QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
    EXPECT_EQ(log_lines().last(), "no custom txt file selected.");
    EXPECT_EQ(log_lines().first(), "earlier line");
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(app->running);
    EXPECT_TRUE(button(root, "preview_btn")->isEnabled());
}

TEST_F(Panel, PreviewHandsCopiesOfTheValuesToItsJob) {
    const QString history = write_history("set.nml", {"A - B.mp3", "C - D.mp3"});
    app->_set_nml(history);
    radio(app, "custom .txt file…")->click();
    method_panel(root)->names_file.set("/lists/names.txt");
    method_panel(root)->cross.set(true);
    // A count typed but not confirmed still counts.
    count_entry(track_count_ctrl(root))->setText("12");
    deliver({"Kept - Name"});

    QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
    ASSERT_EQ(started.size(), 1u);
    const auto* request = last_started<PreviewRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->nml_path, history);
    EXPECT_EQ(request->names.method, NameMethod::txt_custom);
    EXPECT_EQ(request->names.names_file, "/lists/names.txt");
    EXPECT_EQ(request->tracks, 12);
    EXPECT_TRUE(request->names.cross);
    EXPECT_FALSE(request->names.scramble);

    EXPECT_TRUE(log_text(root)->toPlainText().isEmpty());
    EXPECT_TRUE(app->running);
    for (RoundedButton* b : {button(root, "preview_btn"), button(root, "gen_btn"), button(root, "clean_btn")}) EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(table_names(root), "Kept - Name");  // until the job's list arrives

    // One job at a time: every command is refused quietly while it runs.
    QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
    QTest::mouseClick(button(root, "gen_btn"), Qt::LeftButton);
    QTest::mouseClick(button(root, "clean_btn"), Qt::LeftButton);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(log_text(root)->toPlainText().isEmpty());

    // A failed preview ends the running state and leaves the editor as it was.
    app->done_q.put(JobResult{});
    app->_poll_queue();
    EXPECT_FALSE(app->running);
    EXPECT_EQ(table_names(root), "Kept - Name");
}

// The marks of the radio and check buttons stand out from the dark ground: a ring or box
// in DIM, filled with the accent when chosen.
TEST_F(Panel, RadioAndCheckMarksShowOnTheDarkGround) {
    root->show();
    QApplication::processEvents();
    // The colours in the mark's place, left of the label.
    const auto mark_colours = [](QAbstractButton* b) {
        const QImage image = b->grab().toImage();
        QSet<QString> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < std::min(image.width(), 16); ++x) colours << QColor(image.pixel(x, y)).name();
        return colours;
    };
    QRadioButton* chosen = radio(app, "Claude API  (recommended)");
    QRadioButton* other = radio(app, "Gemini API");
    QCheckBox* check = root->findChildren<QCheckBox*>().first();
    EXPECT_TRUE(mark_colours(other).contains(DIM.toLower()));
    EXPECT_FALSE(mark_colours(other).contains(ACCENT.toLower()));
    EXPECT_TRUE(mark_colours(chosen).contains(ACCENT.toLower()));
    EXPECT_TRUE(mark_colours(check).contains(DIM.toLower()));
    check->click();
    EXPECT_TRUE(mark_colours(check).contains(ACCENT.toLower()));
}
