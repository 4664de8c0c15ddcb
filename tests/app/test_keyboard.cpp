// The whole window from the keyboard: Tab through every control in the order they stand,
// the focus ring, Space and Return on buttons and arrows, the shortcuts, and the name
// editor that lets the focus go.
#include "app/app.h"
#include "app/controls/arrow_control.h"
#include "app/dialogs.h"
#include "app/palette.h"
#include "app/settings_dialog.h"
#include "history_builder.h"
#include "test_support.h"
#include "qstring_printer.h"
#include "window_fixture.h"
#include "window_parts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory;
using namespace quillory::ui;
using namespace window_parts;
using testsupport::ScopedEnv;

namespace {

// A shown, active window whose commands hold their jobs.
class Keys : public testsupport::WindowTest {
protected:
    DialogSeam saved_dialogs = dialog_seam();

    Keys() {
        hold_jobs();
        // "previous mockup found": generate without cleaning up.
        dialog_seam().choose = [](QWidget*, const QString&, const QString&, const QList<Answer>&) { return Answer::No; };
        root->show();
        root->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    }
    ~Keys() override { dialog_seam() = saved_dialogs; }

    // A history in a folder that holds a mockup too, so that the open-mockup row has a button.
    QString load_history() {
        const QString path = disk.path("sets/history_2024y05m17d_22h10m03s.nml");
        testsupport::write_file(path, testsupport::history_of_files({"A - One.mp3", "B - Two.mp3"}).bytes());
        testsupport::write_file(disk.path("sets/mockup_history_2024y05m17d_22h10m03s.nml"), "an earlier mockup");
        app->_set_nml(path);
        QApplication::processEvents();  // a button put into a shown row shows on the next turn
        return path;
    }
    void show_names(const QStringList& names) { preview_gives(names); }
    // Return in a name's field: the table takes the name on the event loop's next turn.
    void confirm() {
        key(Qt::Key_Return);
        QApplication::processEvents();
    }
    // Keys go where a user's would: to the widget with the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(root->focusWidget() ? root->focusWidget() : root, k, modifiers);
    }
};

// What the focus is on, in words a test can list.
QString focus_name(QWidget* w) {
    if (!w) return "nothing";
    if (!w->objectName().isEmpty()) return w->objectName();
    if (auto* arrow = qobject_cast<ArrowLabel*>(w)) return arrow->parentWidget()->objectName() + " " + arrow->text();
    if (qobject_cast<QLineEdit*>(w)) return w->parentWidget()->objectName() + " entry";
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return w->metaObject()->className();
}

QString colour_at(QWidget* w, QPoint at) { return QColor(w->grab().toImage().pixel(at)).name(); }

}  // namespace

TEST_F(Keys, TabVisitsEveryControlTopToBottomAndComesRound) {
    load_history();
    show_names({"Fake - One", "Fake - Two"});
    button(root, "api_keys_btn")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 40 && (visited.isEmpty() || focus_name(root->focusWidget()) != visited.first()); ++i) {
        visited << focus_name(root->focusWidget());
        key(Qt::Key_Tab);
    }
    const QStringList expected{
        "api_keys_btn", "browse_btn", "fake_year", "fake_month", "fake_day",
        "start_nudge <", "start_nudge >", "end_nudge <", "end_nudge >", "track_count <", "track_count entry", "track_count >",
        "Claude API  (recommended)", "Gemini API", "auto-generate  (swap rules)", "remix names from this tracklist",
        "🎲  scramble words within each track", "mockup-fake-names.txt", "custom .txt file…",
        "🔀  cross-track mix  — swap artists && titles between tracks", "🎲  word scramble  — remix words within each track",
        "own_links_folder_box", "leave_out_cover_art_box", "preview_btn", "gen_btn", "clean_btn", "open_mockup_btn", "show_in_folder_btn", "real_toggle", "clear_btn", "editor_text", "log_text"};
    EXPECT_EQ(visited, expected);

    // Shift+Tab goes back the same way.
    button(root, "gen_btn")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Backtab);
    EXPECT_EQ(focus_name(root->focusWidget()), "preview_btn");
}

// The output is a stop of its own (the arrow keys scroll it): a frame shows that it has the focus.
TEST_F(Keys, TheOutputShowsThatItHasTheFocus) {
    QPlainTextEdit* output = log_text(root);
    button(root, "clean_btn")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(colour_at(output, {0, output->height() / 2}), BG2.toLower());
    key(Qt::Key_Tab);
    ASSERT_EQ(root->focusWidget(), output);
    EXPECT_EQ(colour_at(output, {0, output->height() / 2}), ACCENT.toLower());
    EXPECT_EQ(colour_at(output, {output->width() / 2, 0}), ACCENT.toLower());
}

TEST_F(Keys, FocusRingAndSpaceOrReturnPressTheFocusedButton) {
    load_history();
    MethodPanel* panel = method_panel(root);
    QSignalSpy previews(panel, &MethodPanel::preview_clicked), generates(panel, &MethodPanel::generate_clicked);
    // The ring never takes the fill's own colour: light round the accent button.
    for (const auto& [name, ring] : {std::pair{"gen_btn", TEXT}, std::pair{"preview_btn", ACCENT}}) {
        RoundedButton* b = button(root, name);
        const QString fill = colour_at(b, {1, b->height() / 2});
        b->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(colour_at(b, {1, b->height() / 2}), ring.toLower()) << name;  // the ring at the edge
        EXPECT_EQ(colour_at(b, {2, b->height() / 2}), BG.toLower()) << name;      // a gap inside it
        button(root, "clean_btn")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(colour_at(b, {1, b->height() / 2}), fill) << name;
    }

    button(root, "gen_btn")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_EQ(generates.size(), 1);
    app->done_q.put(JobResult{});
    app->_poll_queue();
    button(root, "preview_btn")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    EXPECT_EQ(previews.size(), 1);
    // While the job runs the buttons look and act disabled.
    EXPECT_TRUE(app->running);
    key(Qt::Key_Space);
    EXPECT_EQ(previews.size(), 1);
    const RoundedButton* accent = button(root, "gen_btn");
    EXPECT_NE(colour_at(button(root, "gen_btn"), {accent->width() / 2, 4}), ACCENT.toLower());
    // The focus waits where no key runs anything, and comes back when the job ends.
    EXPECT_EQ(focus_name(root->focusWidget()), "method_panel");
    app->done_q.put(JobResult{});
    app->_poll_queue();
    EXPECT_EQ(focus_name(root->focusWidget()), "preview_btn");
}

TEST_F(Keys, ArrowsStepWithSpaceAndReturn) {
    HistoryPanel* panel = history_panel(root);
    QWidget* start_next = nullptr;
    for (ArrowLabel* a : part(root, "start_nudge")->findChildren<ArrowLabel*>())
        if (a->text() == ">") start_next = a;
    ASSERT_TRUE(start_next);
    start_next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(colour_at(start_next, {0, 0}), ACCENT.toLower());  // its ring
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    EXPECT_EQ(panel->start_nudge_m.get(), "2");
    key(Qt::Key_Tab);  // on to the end nudge's "<"
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);  // the track count's "<"
    key(Qt::Key_Space);
    EXPECT_EQ(panel->track_count.get(), 34);
    EXPECT_FALSE(repeat_timer(track_count_ctrl(root))->isActive());  // a key steps once; no repeat runs on
}

// The mockup's two choices from the keyboard: the focused box shows the accent colour, and
// Space checks it.
TEST_F(Keys, TheMockupChoicesShowTheirFocusAndTakeSpace) {
    const auto accent_pixels = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)).name() == ACCENT.toLower();
        return n;
    };
    MethodPanel* panel = method_panel(root);
    for (const auto& [name, choice] : {std::pair{"own_links_folder_box", &panel->own_links_folder},
                                       std::pair{"leave_out_cover_art_box", &panel->no_cover_art}}) {
        auto* box = part<QCheckBox>(root, name);
        button(root, "gen_btn")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(accent_pixels(box), 0) << name;
        box->setFocus(Qt::TabFocusReason);
        EXPECT_GT(accent_pixels(box), 0) << name;
        key(Qt::Key_Space);
        EXPECT_TRUE(choice->get()) << name;
    }
}

TEST_F(Keys, ShortcutsWithThePlatformsModifier) {
    QStringList asked;
    dialog_seam().open_file = [&](QWidget*, const QString& title, const QString&, const QString&) {
        asked << title;
        return QString();
    };
    load_history();
    show_names({"Fake - One", "Fake - Two"});
    editor_text(root)->setFocus();  // from inside the editor too

    key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"Select NML history file"});
    key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PreviewRequest>(started.back()));
    app->done_q.put(JobResult{});
    app->_poll_queue();
    key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(started.size(), 2u);
    // Edited names are looked up first; the folder holds a mockup: then its scan, the question
    // and the generation.
    EXPECT_TRUE(std::holds_alternative<NamesCheckRequest>(started.back()));
    run_started_job();
    ASSERT_EQ(started.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<CleanupScanRequest>(started.back()));
    run_started_job();
    ASSERT_EQ(started.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<GenerateRequest>(started.back()));
    EXPECT_TRUE(root->findChildren<ApiKeysDialog*>().isEmpty());
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(root->findChildren<ApiKeysDialog*>().size(), 1);
}

// Typing edits the focused name in place, Return confirms it and goes on to the next row, Tab
// leaves the table, and Ctrl+Z takes back each edit, then the preview's names.
TEST_F(Keys, TheNameTableTypesInPlaceAndLetsTabGo) {
    show_names({"One - A", "Two - B", "Three - C"});
    NameTable* table = editor_text(root);
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, NAME_COLUMN);
    QTest::keyClicks(table, "N");
    QTest::keyClicks(root->focusWidget(), "ew - X");
    confirm();
    EXPECT_EQ(table_names(root), "New - X\nTwo - B\nThree - C");
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(root->focusWidget(), table);
    key(Qt::Key_Return);  // edits the row as it stands
    ASSERT_TRUE(name_field(root));
    EXPECT_EQ(name_field(root)->text(), "Two - B");
    QTest::keyClick(name_field(root), Qt::Key_End);
    QTest::keyClicks(name_field(root), "!");
    confirm();
    EXPECT_EQ(table_names(root), "New - X\nTwo - B!\nThree - C");
    EXPECT_EQ(table->currentRow(), 2);

    key(Qt::Key_Tab);
    EXPECT_EQ(focus_name(root->focusWidget()), "log_text");
    key(Qt::Key_Backtab);
    EXPECT_EQ(root->focusWidget(), table);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "New - X\nTwo - B\nThree - C");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "One - A\nTwo - B\nThree - C");
    key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(table_names(root), "New - X\nTwo - B\nThree - C");
}
