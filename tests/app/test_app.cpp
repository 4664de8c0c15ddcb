// The main window: loading a history into the panel, the estimate, drops, the Traktor
// folder, the frame, and the poll of the job channel.
#include "app/app.h"
#include "app/controls/arrow_control.h"
#include "app/desktop/desktop.h"
#include "app/desktop/traktor_folder.h"
#include "app/dialogs.h"
#include "app/palette.h"
#include "app/panels/input_path.h"
#include "history_builder.h"
#include "message_boxes.h"
#include "qstring_printer.h"
#include "test_support.h"
#include "window_fixture.h"
#include "window_parts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>
#include <gtest/gtest.h>

using namespace quillory;
using namespace quillory::ui;
using testsupport::ScopedEnv;
using testsupport::write_file;
using namespace window_parts;

namespace {

using testsupport::Timed;

// Takes start seconds paired with durations as text, so that a test can pass an empty or malformed
// duration as easily as a good one.
QByteArray history_text(const QList<Timed>& timed) { return testsupport::timed_history(timed).bytes(); }

// First start 79200 (22:00), last start 5400, last duration 300.5, mean 240.7, 20 entries.
QList<Timed> evening_set() {
    // Eighteen plays start 237 seconds apart, from 79200 to 83229 (23:07), the next at 85000 and
    // the last at 5400, which is 01:30 on the following day. The start times therefore drop once,
    // and an end estimate made from them has to carry over midnight. The mean is (18 × 237 + 247.5
    // + 300.5) / 20 = 240.7; changing a play here moves the labels expected further down.
    QList<Timed> plays;
    for (int i = 0; i < 18; ++i) plays.append({79200 + i * 237, QStringLiteral("237")});
    plays.append({85000, QStringLiteral("247.5")});
    plays.append({5400, QStringLiteral("300.5")});
    return plays;
}

// The output ends in a line break after each logged line, so splitting it leaves an empty last
// piece. Empty parts are skipped to reach the last line with text; an empty output gives a null
// string, not an index error.
QString last_log_line(QPlainTextEdit* log) {
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

// A history written into a folder of its own, away from the History folder.
class Window : public testsupport::WindowTest {
protected:
    // Returns the full path, which the tests compare with nml_path. The name matters as much as
    // the bytes: a date stamp in it decides whether loading sets the date fields and the nudges.
    QString write_set(const QString& name, const QByteArray& bytes) {
        const QString path = disk.path(QStringLiteral("sets/") + name);
        write_file(path, bytes);
        return path;
    }
};

}  // namespace

TEST_F(Window, FrameRegionsAndStartState) {
    EXPECT_EQ(root->windowTitle(), "Quillory");
    EXPECT_EQ(root->width(), 600);
    QApplication::processEvents();  // the content may ask for more than the least size
    EXPECT_GE(root->minimumWidth(), 500);
    EXPECT_GE(root->minimumHeight(), 600);
    // The argument grows by 540 between these two calls and the result by only 80, so the height
    // does not simply follow its argument.
    EXPECT_EQ(window_height(900), 840);
    EXPECT_EQ(window_height(1440), 920);
    // QColor::name() gives lower-case hex digits, so the palette constants are lowered before each
    // comparison of this kind.
    EXPECT_EQ(root->palette().color(QPalette::Window).name(), BG.toLower());
    EXPECT_EQ(method_panel(root)->method.get(), NameMethod::claude);
    EXPECT_EQ(history_panel(root)->track_count.get(), 35);
    EXPECT_EQ(history_panel(root)->start_nudge_m.get(), "0");
    EXPECT_FALSE(app->history_folder.has_value());
    EXPECT_EQ(part<QLabel>(root, "drop_label")->text(), "drop .nml file here");
    EXPECT_TRUE(part<QLabel>(root, "current_start_label")->text().isEmpty());
    EXPECT_TRUE(part<QLabel>(root, "end_estimate_label")->text().isEmpty());
    EXPECT_EQ(paned_window(root)->orientation(), Qt::Vertical);
    EXPECT_EQ(paned_window(root)->indexOf(output_pane(root)), 0);
    EXPECT_TRUE(log_text(root)->isReadOnly());
}

// Walks the regions from top to bottom and works out where each must start from the end of the one
// before. A changed height or margin therefore shows up at the first region it moves, named in the
// failure message.
TEST_F(Window, RegionsTopToBottomWithTheirGapsAndBackgrounds) {
    struct Region {
        const char* name;
        int side, above, below;
        QString background;  // empty: set by state, checked elsewhere
    };
    // With a file loaded, the path label and the timing row have their contents before anything is
    // measured.
    app->_set_nml(write_set("history_2024y05m17d_22h10m03s.nml", history_text(evening_set())));
    root->resize(600, 900);
    root->show();
    QApplication::processEvents();  // the first paint, then the font tip is decided
    QApplication::processEvents();
    QList<Region> regions{{"header", 0, 0, 0, BG2}};
    // The font tip shows only in some environments. It goes into the expected list just when it is
    // on show, and the later index checks make up for the shift.
    if (part(root, "font_tip")->isVisibleTo(root)) regions.append({"font tip", 12, 6, 0, "#1A1A2A"});
    regions += QList<Region>{
        {"Lexicon banner", 12, 10, 2, ""},   {"drop zone", 12, 10, 0, BG2},      {"path label", 12, 2, 0, BG},
        {"timing row", 12, 0, 0, BG},        {"separator", 12, 2, 2, BG3},       {"method label", 16, 2, 2, BG},
        {"method list", 16, 0, 5, BG},       {"separator", 12, 1, 6, BG3},
        {"chaos header", 16, 0, 4, BG},      {"chaos checks", 16, 0, 2, BG},     {"separator", 12, 6, 4, BG3},
        {"mockup choices", 16, 0, 6, BG},    {"command buttons", 0, 0, 4, BG},   {"open-mockup row", 0, 0, 4, BG},
        {"paned window", 12, 0, 12, BG3},
    };

    const QList<QWidget*> shown = window_parts::regions(root);
    // This has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), regions.size());
    int bottom = 0, below = 0;
    for (int i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        QWidget* w = shown[i];
        ASSERT_TRUE(w) << r.name;
        // Regions may sit inside different panels, so their positions are mapped to the window
        // before they are compared.
        const QPoint at = w->mapTo(root, QPoint(0, 0));
        EXPECT_EQ(at.x(), r.side) << r.name;
        EXPECT_EQ(w->width(), root->width() - 2 * r.side) << r.name;
        // Margins add up and do not collapse: the drop zone starts 2 + 10 = 12 pixels under the
        // Lexicon banner, 2 from the banner's lower margin and 10 from its own upper one.
        EXPECT_EQ(at.y(), bottom + below + r.above) << r.name;
        if (r.name == QLatin1String("separator")) { EXPECT_EQ(w->height(), 1); }
        if (!r.background.isEmpty()) {
            EXPECT_EQ(w->palette().color(w->backgroundRole()).name(), r.background.toLower()) << r.name;
        }
        bottom = at.y() + w->height();
        below = r.below;
    }
    EXPECT_EQ(bottom + below, root->height());  // the paned window takes the rest
    // Without the font tip the list holds 16 regions, so this is 0, and with it 1. The numbers
    // below are positions in the 16-entry list: the drop zone is 2 without the tip and 3 with it.
    // A region added to the list changes the 16 and the positions after it.
    const qsizetype tip = regions.size() - 16;
    EXPECT_EQ(shown[2 + tip], part<QLabel>(root, "drop_label")->parentWidget());
    EXPECT_EQ(shown[4 + tip], part(root, "timing_row"));
    EXPECT_EQ(qobject_cast<QLabel*>(shown[6 + tip])->text(), "fake name method");
    EXPECT_EQ(shown[12 + tip], part(root, "own_links_folder_box")->parentWidget());
    EXPECT_EQ(shown[13 + tip], button(root, "preview_btn")->parentWidget());
    EXPECT_EQ(shown[14 + tip], mockup_row(root));
    EXPECT_EQ(shown[15 + tip], paned_window(root));
    // The panels hold their regions in this order.
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(history_panel(root)->isAncestorOf(shown[i + tip])) << i;
    // Positions 6 to 13 run from the method label to the command buttons. The separator at 5,
    // between the two panels' ranges, is checked for neither.
    for (int i = 6; i <= 13; ++i) EXPECT_TRUE(method_panel(root)->isAncestorOf(shown[i + tip])) << i;

    // Inside the header: 8 pixels above and below, the icon and the button 12 from the sides.
    QWidget* header = shown[0];
    auto* icon = header->findChild<QLabel*>("header_icon");
    ASSERT_TRUE(icon);
    const QRect icon_box(icon->mapTo(header, QPoint(0, 0)), icon->size());
    EXPECT_EQ(icon_box.left(), 12);
    RoundedButton* keys = header->findChild<RoundedButton*>();
    ASSERT_TRUE(keys);
    // QRect::right() is the last column inside the rectangle, left + width - 1. A free margin of
    // 12 pixels in a header 600 wide leaves columns 588 to 599 empty, so the button ends at 587,
    // which is 600 - 13.
    EXPECT_EQ(keys->geometry().right(), header->width() - 13);
    EXPECT_EQ(icon_box.top(), 8);  // the tallest piece
    // bottom() is the last row inside the icon in the same way, so 1 is added to get the row below
    // it before the 8 pixels of lower margin.
    EXPECT_EQ(header->height(), icon_box.bottom() + 1 + 8);
}

TEST_F(Window, LoadingFillsDateFieldsNudgesAndCounts) {
    // Values that differ from what the file will bring, so that the checks below prove that
    // loading replaced them and did not merely find them there.
    history_panel(root)->fake_year.set("1999");
    history_panel(root)->start_nudge_m.set("7");
    history_panel(root)->end_nudge_m.set("-3");
    const QString stamped = write_set("history_2024y05m17d_22h10m03s.nml", history_text(evening_set()));
    app->_set_nml(stamped);

    EXPECT_EQ(history_panel(root)->nml_path.get(), stamped);
    EXPECT_EQ(part<QLabel>(root, "drop_label")->text(), "📄  history_2024y05m17d_22h10m03s.nml");
    EXPECT_EQ(part<QLabel>(root, "drop_label")->palette().color(QPalette::WindowText).name(), TEXT.toLower());
    EXPECT_EQ(last_log_line(log_text(root)), "loaded: history_2024y05m17d_22h10m03s.nml");
    EXPECT_EQ(history_panel(root)->fake_year.get(), "2024");
    // The month keeps its leading zero: the fields hold text taken from the stamp, not numbers.
    EXPECT_EQ(history_panel(root)->fake_month.get(), "05");
    EXPECT_EQ(history_panel(root)->fake_day.get(), "17");
    EXPECT_EQ(history_panel(root)->start_nudge_m.get(), "0");
    EXPECT_EQ(history_panel(root)->end_nudge_m.get(), "0");
    EXPECT_EQ(history_panel(root)->loaded().count, 20);
    EXPECT_EQ(part<QLabel>(track_count_ctrl(root), "count_now")->text(), "20");
    // The date fields show their values.
    QStringList shown;
    QLineEdit* year_field = nullptr;
    // Finds the year field by what it shows, which also proves that the value set by loading has
    // reached a field on the screen.
    for (QLineEdit* e : part(root, "timing_row")->findChildren<QLineEdit*>()) {
        shown << e->text();
        if (e->text() == "2024") year_field = e;
    }
    EXPECT_TRUE(shown.contains("2024") && shown.contains("05") && shown.contains("17"));
    // Typing goes into the bound value; any text is accepted.
    ASSERT_TRUE(year_field);
    // The typed letter lands behind the text already there, hence "2024x". The binding passes it
    // on without checking for digits.
    QTest::keyClicks(year_field, "x");
    EXPECT_EQ(history_panel(root)->fake_year.get(), "2024x");
    history_panel(root)->fake_year.set("2024");

    // A name without a stamp keeps the date fields and the nudges.
    history_panel(root)->fake_day.set("09");
    // Set to something other than 0, because a reset by the next load could not be told from a
    // kept value otherwise.
    history_panel(root)->start_nudge_m.set("4");
    app->_set_nml(write_set("set.nml", history_text(evening_set())));
    EXPECT_EQ(history_panel(root)->fake_year.get(), "2024");
    EXPECT_EQ(history_panel(root)->fake_day.get(), "09");
    EXPECT_EQ(history_panel(root)->start_nudge_m.get(), "4");
}

TEST_F(Window, StartLabelAndEndEstimate) {
    app->_set_nml(write_set("set.nml", history_text(evening_set())));
    // Right after loading, the estimate already counts this file's entries.
    EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), "↘02:34  4h34m");
    struct Case {
        int count;
        QString start_nudge, end_nudge, end_label, start_label;
    };
    const Case cases[] = {
        {35, "0", "0", "↘02:34  4h34m", "↗22:00"},
        {20, "0", "0", "↘01:35  3h35m", "↗22:00"},
        {12, "0", "0", "↘22:47  0h47m", "↗22:00"},  // fewer: where the twelfth play ends
        {19, "0", "0", "↘23:40  1h40m", "↗22:00"},
        {20, "-5", "10", "↘01:40  3h45m", "↗21:55"},
        {20, "", "", "↘01:35  3h35m", "↗22:00"},
        {20, "abc", "0", "↘01:35  3h35m", "↗22:00"},  // no whole number: both labels keep their texts
    };
    for (const Case& c : cases) {
        history_panel(root)->track_count.set(c.count);
        history_panel(root)->end_nudge_m.set(c.end_nudge);
        history_panel(root)->start_nudge_m.set(c.start_nudge);
        EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), c.end_label) << c.count << c.start_nudge.toStdString();
        EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), c.start_label) << c.count << c.start_nudge.toStdString();
    }

    // Steps of the controls refresh the estimate as well.
    history_panel(root)->start_nudge_m.set("0");
    QTest::mouseClick(arrow(track_count_ctrl(root), ">"), Qt::LeftButton);
    EXPECT_EQ(history_panel(root)->track_count.get(), 21);
    EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), "↘01:38  3h38m");

    // Early in the day the start wraps back to the previous evening.
    app->_set_nml(write_set("early.nml", history_text({{300, "200"}, {600, "240"}})));
    history_panel(root)->start_nudge_m.set("-10");
    EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), "↗23:55");
}

// A last play left running long ends after what added average plays would: raising the
// count never brings the estimate back.
TEST_F(Window, TheEstimateNeverShrinksAsTheCountGrows) {
    QList<Timed> plays;
    for (int i = 0; i < 10; ++i) plays.append({72000 + i * 240, QStringLiteral("240")});
    plays.append({74400, QStringLiteral("6000")});
    app->_set_nml(write_set("long_last.nml", history_text(plays)));
    qint64 before = 0;
    for (int n = 1; n <= 30; ++n) {
        history_panel(root)->track_count.set(n);
        const QString label = part<QLabel>(root, "end_estimate_label")->text();
        const QStringList length = label.section(QStringLiteral("  "), 1).chopped(1).split(QLatin1Char('h'));
        ASSERT_EQ(length.size(), 2) << label.toStdString();
        const qint64 minutes = length[0].toLongLong() * 60 + length[1].toLongLong();
        EXPECT_GE(minutes, before) << "at " << n << " tracks: " << label.toStdString();
        before = minutes;
    }
    history_panel(root)->track_count.set(11);
    EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), "↘22:20  2h20m");
    history_panel(root)->track_count.set(12);  // 2 average plays after the last start end sooner
    EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), "↘22:20  2h20m");
    history_panel(root)->track_count.set(3);
    EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), "↘20:12  0h12m");
}

TEST_F(Window, WithoutDurationsTheEstimateStaysEmpty) {
    app->_set_nml(write_set("set.nml", history_text({{79200, ""}, {80000, ""}})));
    EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), "↗22:00");
    // With no durations the nudge is not applied to the start label either: it goes on showing the
    // file's own 22:00 instead of 21:55.
    history_panel(root)->start_nudge_m.set("-5");
    history_panel(root)->track_count.set(50);
    EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), "↗22:00");
    EXPECT_TRUE(part<QLabel>(root, "end_estimate_label")->text().isEmpty());
}

TEST_F(Window, RefusedAndUnreadableFiles) {
    const QString good = write_set("set.nml", history_text(evening_set()));
    app->_set_nml(good);
    const QString end_label = part<QLabel>(root, "end_estimate_label")->text();

    QSignalSpy logged(history_panel(root), &HistoryPanel::log);
    app->_set_nml(disk.root() + "/notes.txt");
    ASSERT_EQ(logged.size(), 1);  // the panel speaks, the window writes it into the output
    EXPECT_EQ(logged[0][0].toString(), "notes.txt: not an .nml file.");
    EXPECT_EQ(logged[0][1].value<LogTag>(), LogTag::warn);
    EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), end_label);  // a refused file changes nothing
    EXPECT_EQ(last_log_line(log_text(root)), "notes.txt: not an .nml file.");
    const QTextBlock warn = log_text(root)->document()->lastBlock().previous();
    EXPECT_EQ(warn.begin().fragment().charFormat().foreground().color().name(), WARN.toLower());
    EXPECT_EQ(history_panel(root)->nml_path.get(), good);
    EXPECT_EQ(part<QLabel>(root, "drop_label")->text(), "📄  set.nml");

    const QString upper = write_set("Set.NML", history_text(evening_set()));
    app->_set_nml(upper);
    EXPECT_EQ(history_panel(root)->nml_path.get(), upper);

}

// A collection export is an .nml too, but holds no plays to mock up; one that is no UTF-8
// cannot be read: either is refused, and the loaded history, its values and its names stay.
TEST_F(Window, AFileThatHoldsNoPlayHistoryKeepsTheLoadedOne) {
    const QString collection = write_set(
        "collection.nml",
        "<NML VERSION=\"19\"><COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"t\"></ENTRY></COLLECTION>\n"
        "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\"><NODE TYPE=\"PLAYLIST\" NAME=\"Warmup\">"
        "<PLAYLIST ENTRIES=\"1\" TYPE=\"LIST\" UUID=\"1\"><ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"V/:a/:b.mp3\"></PRIMARYKEY>"
        "</ENTRY></PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>\n");
    const struct {
        QString path, said;
    } cases[] = {
        {collection, "collection.nml holds no play history."},
        {write_set("blank.nml", QByteArray()), "blank.nml holds no play history."},
        {write_set("bad.nml", QByteArray("<NML STARTTIME=\"100\" \xff\xfe>")), ""},  // not UTF-8
    };
    const QString history = write_set("history_2024y05m17d_22h10m03s.nml", history_text(evening_set()));
    app->_set_nml(history);
    history_panel(root)->start_nudge_m.set("5");
    preview_gives({"Fake - One", "Fake - Two"});
    HistoryPanel* panel = history_panel(root);
    const QString start = part<QLabel>(root, "current_start_label")->text(), end = part<QLabel>(root, "end_estimate_label")->text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QSignalSpy changed(panel, &HistoryPanel::history_changed);
        app->_set_nml(c.path);
        EXPECT_EQ(last_log_line(log_text(root)), c.said.isEmpty() ? c.path + " is not valid UTF-8 text" : c.said);
        const QTextBlock warn = log_text(root)->document()->lastBlock().previous();
        EXPECT_EQ(warn.begin().fragment().charFormat().foreground().color().name(), WARN.toLower());
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(panel->nml_path.get(), history);
        EXPECT_EQ(part<QLabel>(root, "drop_label")->text(), "📄  history_2024y05m17d_22h10m03s.nml");
        EXPECT_EQ(panel->start_nudge_m.get(), "5");
        EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), start);
        EXPECT_EQ(part<QLabel>(root, "end_estimate_label")->text(), end);
        EXPECT_EQ(panel->loaded().count, 20);
        EXPECT_EQ(name_editor(root)->_get_editor_names(), (QStringList{"Fake - One", "Fake - Two"}));
    }
}

TEST_F(Window, NothingOfThePreviousFileStaysOnShow) {
    const QString good = write_set("set.nml", history_text(evening_set()));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString start_label, now;  // the end estimate stays empty in every case
    };
    const Case cases[] = {
        {"empty.nml", history_text({}), "", ""},
        {"untimed.nml", history_text({{79200, ""}, {80000, ""}}), "↗22:00", "2"},  // no durations
        {"odd.nml", history_text({{100, "1.2.3"}, {200, "5"}}), "↗00:01", "2"},   // a duration that is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->_set_nml(good);
        ASSERT_FALSE(part<QLabel>(root, "end_estimate_label")->text().isEmpty());
        app->_set_nml(write_set(c.name, c.bytes));
        EXPECT_EQ(history_panel(root)->loaded().timing.average, 0);
        EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), c.start_label);
        EXPECT_TRUE(part<QLabel>(root, "end_estimate_label")->text().isEmpty());
        EXPECT_EQ(part<QLabel>(track_count_ctrl(root), "count_now")->text(), c.now);
        // Nudges and counts change nothing until a file with durations comes.
        history_panel(root)->start_nudge_m.set("3");
        history_panel(root)->track_count.set(50);
        EXPECT_TRUE(part<QLabel>(root, "end_estimate_label")->text().isEmpty());
        EXPECT_EQ(part<QLabel>(root, "current_start_label")->text(), c.start_label);
        history_panel(root)->start_nudge_m.set("0");
        history_panel(root)->track_count.set(35);
    }
}

TEST_F(Window, DropsLoadThePlainPath) {
    const QString spaced = write_set("my set.nml", history_text(evening_set()));
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(spaced), QUrl::fromLocalFile(disk.root() + "/other.nml")});
    const QString texts[] = {
        "{" + spaced + "}", " '" + spaced + "' \n", "\"" + spaced + "\"", QString(spaced).replace(" ", "\\ "),
    };
    // Through the toolkit's own drag and drop events on the drop label.
    const auto drop_on_label = [&](const QMimeData& data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(part<QLabel>(root, "drop_label"), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(part<QLabel>(root, "drop_label"), &drop);
    };
    for (const QString& text : texts) {
        history_panel(root)->nml_path.set("");
        QMimeData data;
        data.setText(text);
        drop_on_label(data);
        EXPECT_EQ(history_panel(root)->nml_path.get(), spaced) << text.toStdString();
    }
    history_panel(root)->nml_path.set("");
    drop_on_label(urls);
    EXPECT_EQ(history_panel(root)->nml_path.get(), spaced);
    EXPECT_EQ(last_log_line(log_text(root)), "only the first file is loaded: other.nml left out.");

    EXPECT_EQ(clean_input_path("  \"'/a/b\\ c.nml'\"  "), "/a/b c.nml");
    EXPECT_EQ(dropped_text_path("{/a/b c.nml} {/d/e f.nml}"), "/a/b c.nml} {/d/e f.nml");
}

TEST_F(Window, BrowseStartsInTheHistoryFolderAndLoadsTheChoice) {
    const DialogSeam saved = dialog_seam();
    QString title, start, filters, answer;
    // Stands in for the file dialog, which would otherwise block the test. It records what the
    // window asks for and returns whatever answer holds at that moment, so a later assignment
    // changes the user's choice.
    dialog_seam().open_file = [&](QWidget*, const QString& t, const QString& s, const QString& f) {
        title = t;
        start = s;
        filters = f;
        return answer;
    };
    // The answer is still an empty string, which is what a cancelled dialog returns. With no
    // History folder known, the dialog starts in the home folder.
    app->_browse_nml();  // cancelled
    EXPECT_EQ(title, "Select NML history file");
    EXPECT_EQ(start, QDir::homePath());
    EXPECT_TRUE(filters.startsWith("NML files (*.nml)"));
    EXPECT_TRUE(history_panel(root)->nml_path.get().isEmpty());

    app->history_folder = disk.root() + "/History";
    answer = write_set("set.nml", history_text(evening_set()));
    QSignalSpy clicked(history_panel(root), &HistoryPanel::browse_clicked);
    // This goes the long way, from the button through the panel's signal to the window's dialog,
    // while the call above went to the window directly.
    QTest::mouseClick(button(root, "browse_btn"), Qt::LeftButton);  // the panel asks the window
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(start, disk.root() + "/History");
    EXPECT_EQ(history_panel(root)->nml_path.get(), answer);
    // The replacement refers to local variables of this test, so the saved functions have to be
    // back before those go out of scope.
    dialog_seam() = saved;
}

TEST(TraktorFolder, LastVersionAsTextThatHasHistory) {
    QTemporaryDir home;
    // The search starts from HOME, so a temporary one keeps the real folders of the machine out of
    // the result.
    ScopedEnv env("HOME", home.path().toUtf8());
    EXPECT_FALSE(find_traktor_history_folder().has_value());
    const QString base = home.path() + "/Documents/Native Instruments/";
    // Versions are compared as text: "3.9.2" comes after "3.10.0" because 9 sorts behind 1.
    // "Traktor 4" would sort later still but has no History folder, and "Traktorx 9" does not
    // carry the expected name.
    for (const char* sub : {"Traktor 3.10.0/History", "Traktor 3.9.2/History", "Traktor 4", "Traktorx 9/History"})
        QDir().mkpath(base + sub);
    // The highest version of all, passed over because its History is a plain file.
    write_file(base + "Traktor 5/History", "a file, not a folder");
    EXPECT_EQ(find_traktor_history_folder(), base + "Traktor 3.9.2/History");
}

// The window asks the desktop for the folder once, as it is built, and browses from there.
TEST(TraktorFolder, TheWindowBrowsesFromTheOneTheDesktopGives) {
    int asked = 0;
    desktop_seam().traktor_history_folder = [&] {
        ++asked;
        return std::optional<QString>("/Users/dj/Documents/Native Instruments/Traktor 3.9.2/History");
    };
    QString start;
    dialog_seam().open_file = [&](QWidget*, const QString&, const QString& s, const QString&) {
        start = s;
        return QString();
    };
    testsupport::TestWindow w;
    w.app->_browse_nml();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(start, "/Users/dj/Documents/Native Instruments/Traktor 3.9.2/History");
}

TEST_F(Window, PollMovesLogLinesAndHandsResultsOn) {
    const QList<RoundedButton*> commands{button(root, "preview_btn"), button(root, "gen_btn"), button(root, "clean_btn")};
    QSignalSpy names_seen(app, &App::names_ready);
    QSignalSpy mockups_seen(app, &App::mockup_written);
    QSignalSpy running_seen(app, &App::running_changed);
    app->_start_job = [](JobRequest) {};  // the jobs' results are put by hand
    const QString set = write_set("set.nml", history_text(evening_set()));
    app->_set_nml(set);

    QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
    for (RoundedButton* b : commands) EXPECT_FALSE(b->isEnabled());
    auto log = queue_logger(app->log_q);
    log("\n── section", LogTag::section);
    log("fine", LogTag::ok);
    log("careful", LogTag::warn);
    log("/a/path", LogTag::path);
    log("plain", LogTag::normal);
    app->done_q.put(JobResult{PreviewNames{{"A - B", "C - D"}, {}}});
    app->done_q.put(JobResult{});
    app->_poll_queue();

    EXPECT_FALSE(app->running);
    for (RoundedButton* b : commands) EXPECT_TRUE(b->isEnabled());
    ASSERT_EQ(running_seen.size(), 2);
    EXPECT_EQ(running_seen[0][0].toBool(), true);
    EXPECT_EQ(running_seen[1][0].toBool(), false);
    EXPECT_FALSE(app->done_q.empty());  // one result per poll: the next waits
    EXPECT_EQ(log_text(root)->toPlainText(), "\n── section\nfine\ncareful\n/a/path\nplain\n");
    const std::pair<QString, QString> expected[] = {
        {"── section", TEXT}, {"fine", GREEN}, {"careful", WARN}, {"/a/path", ACCENT}, {"plain", TEXT}};
    QTextBlock block = log_text(root)->document()->begin().next();
    for (const auto& [text, colour] : expected) {
        EXPECT_EQ(block.text(), text);
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color().name(), colour.toLower()) << text.toStdString();
        block = block.next();
    }
    EXPECT_TRUE(log_text(root)->document()->begin().next().begin().fragment().charFormat().font().bold());

    ASSERT_EQ(names_seen.size(), 1);
    EXPECT_EQ(names_seen[0][0].value<PreviewNames>().names, (QStringList{"A - B", "C - D"}));
    EXPECT_EQ(table_names(root), "A - B\nC - D");  // the name editor takes them
    app->_poll_queue();  // a result no job of the window's waits for changes nothing
    EXPECT_EQ(names_seen.size(), 1);
    EXPECT_TRUE(app->done_q.empty());

    // A written mockup refreshes the open-mockup row of the history loaded now.
    app->_set_nml(write_set("other.nml", history_text(evening_set())));  // the names go with their history
    app->_set_nml(set);
    QTest::mouseClick(button(root, "gen_btn"), Qt::LeftButton);
    app->done_q.put(JobResult{MockupWritten{QString("/x/mockup_set.nml")}});
    app->_poll_queue();
    ASSERT_EQ(mockups_seen.size(), 1);
    EXPECT_EQ(mockups_seen[0][0].toString(), set);

    // The end of the output stays in view.
    root->show();
    for (int i = 0; i < 200; ++i) app->_log(QString::number(i));
    EXPECT_GT(log_text(root)->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(log_text(root)->verticalScrollBar()->value(), log_text(root)->verticalScrollBar()->maximum());

    app->_clear_log();
    EXPECT_TRUE(log_text(root)->toPlainText().isEmpty());

    // The poll keeps running by itself on the event loop.
    app->log_q.put(LogLine{"from a worker", LogTag::ok});
    EXPECT_TRUE(testsupport::waited_for("the worker's line", [&] { return last_log_line(log_text(root)) == "from a worker"; }));
}

TEST_F(Window, OutputWrapsEveryLineIntoView) {
    root->show();
    // Sixty words of five characters each, blank included, so a line broken between words starts
    // at a multiple of five. A break inside a word would begin with "ord" or less.
    const QString words = QStringLiteral("word ").repeated(60);
    const QString one_token = "/Volumes/Music/" + QString(300, 'a') + ".mp3";
    // A break after a slash could by itself put this path on two lines. More than two are asked
    // for below, which takes a break within the run of 300 letters.
    app->_log(words);
    app->_log(one_token, LogTag::path);
    QApplication::processEvents();
    const QTextBlock first = log_text(root)->document()->firstBlock();
    EXPECT_GT(first.layout()->lineCount(), 1);
    for (int i = 0; i < first.layout()->lineCount(); ++i)  // broken between words only
        EXPECT_TRUE(words.mid(first.layout()->lineAt(i).textStart()).startsWith("word")) << i;
    // A word longer than a line breaks inside it rather than running out of sight.
    EXPECT_GT(first.next().layout()->lineCount(), 2);
    // No sideways range at all, so the text cannot be pushed out of view even while the bar itself
    // is hidden.
    EXPECT_EQ(log_text(root)->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(log_text(root)->horizontalScrollBar()->isVisible());
}

// Closing the window and Ctrl+Q (Cmd+Q) both end it.
TEST_F(Window, ClosingOrQuitDestroysTheWindow) {
    for (const bool by_key : {false, true}) {
        SCOPED_TRACE(by_key);
        QPointer<QWidget> window = root;
        QPointer<App> controller = app;
        if (by_key) {
            root->show();
            root->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(root));
            QTest::keyClick(root, Qt::Key_Q, Qt::ControlModifier);
        } else {
            QCloseEvent close;
            QCoreApplication::sendEvent(root, &close);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(controller.isNull());
        root = new QWidget;  // for the next round and the fixture to delete
        if (!by_key) {
            delete root;
            root = new QWidget;
            app = new App(root);
        }
    }
}

TEST_F(Window, RealTraktorHistory) {
    const QString fixtures = testsupport::shared_fixture_dir("traktor");
    if (fixtures.isEmpty()) GTEST_SKIP() << "no shared Traktor fixtures";
    app->_set_nml(fixtures + "/history-4-entries.nml");
    EXPECT_EQ(part<QLabel>(track_count_ctrl(root), "count_now")->text(), "4");
    // 46387 seconds are 12 × 3600 + 53 × 60 + 7, so the start label below begins with 12:53.
    EXPECT_EQ(history_panel(root)->loaded().start_secs, 46387);
    EXPECT_TRUE(part<QLabel>(root, "current_start_label")->text().startsWith("↗12:53"));
}

// The Mac ways of opening a history: a drop on the Dock icon and "Open With" arrive as a
// file-open event for the application; `quillory PATH.nml` names it on the command line.
TEST_F(Window, FileOpenEventsAndTheCommandLineLoadAHistory) {
    const QString set = write_set("history_2024y05m17d_22h10m03s.nml", history_text(evening_set()));
    QFileOpenEvent open(set);
    // Sent to the application object, where the system delivers such events, and not to the
    // window; the window must have arranged to hear of them.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &open);
    EXPECT_EQ(history_panel(root)->nml_path.get(), set);
    EXPECT_EQ(last_log_line(log_text(root)), "loaded: history_2024y05m17d_22h10m03s.nml");
    EXPECT_EQ(history_panel(root)->fake_year.get(), "2024");

    // The event takes the same path as any other load, so a file with the wrong ending is refused
    // with the usual message and the loaded history stays.
    QFileOpenEvent other(QUrl::fromLocalFile(disk.root() + "/cover.jpg"));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &other);
    EXPECT_EQ(last_log_line(log_text(root)), "cover.jpg: not an .nml file.");
    EXPECT_EQ(history_panel(root)->nml_path.get(), set);

    // Without a path the answer is empty. The "-psn_" argument, which macOS may add when it starts
    // an application, is skipped, and a relative path is made absolute against the current folder.
    const struct {
        QStringList arguments;
        QString path;
    } cases[] = {
        {{"quillory"}, ""},
        {{"quillory", "/sets/a b.nml"}, "/sets/a b.nml"},
        {{"quillory", "-psn_0_12345", "/sets/a.nml"}, "/sets/a.nml"},
        {{"quillory", "sets/a.nml"}, QDir::currentPath() + "/sets/a.nml"},
    };
    for (const auto& c : cases) EXPECT_EQ(history_argument(c.arguments), c.path) << c.arguments.join(' ').toStdString();
}

// While a job waits on a service, its last line counts the seconds and a cancel button
// stands beside the output; cancel reaches the job's request, and the job's next line ends
// the wait. The wait comes from the job's event, never from the wording of its line.
TEST_F(Window, WaitingForAServiceShowsTheSecondsAndCanBeCancelled) {
    std::optional<PreviewRequest> request;
    app->_start_job = [&](JobRequest r) { request = std::get<PreviewRequest>(std::move(r)); };
    app->_set_nml(write_set("set.nml", history_text(evening_set())));
    root->show();
    auto* cancel = part<RoundedButton>(root, "cancel_btn");
    EXPECT_FALSE(cancel->isVisible());

    QTest::mouseClick(part<RoundedButton>(root, "preview_btn"), Qt::LeftButton);
    ASSERT_TRUE(request.has_value());
    const JobLog log = queue_logger(app->log_q);
    log("asking Claude for fake names...", LogTag::normal);
    app->_poll_queue();
    EXPECT_FALSE(cancel->isVisible());  // a line alone is no wait
    // Asked a second and a half ago: the line shows the whole seconds at once.
    app->log_q.put(Waiting{"Claude", std::chrono::steady_clock::now() - std::chrono::milliseconds(1500), true});
    app->_poll_queue();
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    // The seconds since the wait began; a machine that stalls right here may count one more.
    static const QRegularExpression counted(QStringLiteral("^asking Claude for fake names\\.\\.\\.  [1-9][0-9]* s$"));
    const QString counted_line = last_log_line(log_text(root));
    EXPECT_TRUE(counted.match(counted_line).hasMatch()) << counted_line.toStdString();
    EXPECT_FALSE(request->cancel.requested());

    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Space);  // as a click does
    EXPECT_TRUE(request->cancel.requested());
    EXPECT_FALSE(cancel->isEnabled());

    log("Claude cancelled — falling back to auto.", LogTag::warn);
    app->_poll_queue();
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(log_text(root)->toPlainText(), counted_line + "\nClaude cancelled — falling back to auto.\n");
    app->done_q.put(JobResult{PreviewNames{{"Fake - Name"}, {}}});
    app->_poll_queue();
    EXPECT_FALSE(app->running);

    // A job that ends while the service is still asked ends the wait too; the next job
    // gets a flag of its own. A wait that cannot be given up shows no cancel button, and a
    // count stands after the seconds.
    QTest::mouseClick(part<RoundedButton>(root, "preview_btn"), Qt::LeftButton);
    EXPECT_FALSE(request->cancel.requested());
    log("asking Gemini for fake names...", LogTag::normal);
    app->log_q.put(Waiting{"Gemini", std::chrono::steady_clock::now(), false});
    app->log_q.put(Progress{"names", 3, 35});
    app->_poll_queue();
    EXPECT_FALSE(cancel->isVisible());
    static const QRegularExpression with_count(QStringLiteral("^asking Gemini for fake names\\.\\.\\.  [0-9]+ s  3 of 35 names$"));
    const QString count_line = last_log_line(log_text(root));
    EXPECT_TRUE(with_count.match(count_line).hasMatch()) << count_line.toStdString();
    app->done_q.put(JobResult{});
    app->_poll_queue();
    EXPECT_EQ(last_log_line(log_text(root)), count_line);
    EXPECT_FALSE(app->running);
}

// The small things: a drop zone that answers a drag, tooltips on the timing row's signs and
// the methods, and a question as wide as its longest line.
TEST_F(Window, TheDropZoneShowsWhatADragWillDo) {
    QLabel* label = part<QLabel>(root, "drop_label");
    QWidget* zone = label->parentWidget();
    // None of these files is written here. The zone judges by the name while the drag is still
    // under way, with capitals in the ending allowed.
    const struct {
        QString file, text, colour;
        bool accepted;
    } cases[] = {
        {disk.root() + "/history_x.nml", "drop to load history_x.nml", ACCENT, true},
        {disk.root() + "/Set.NML", "drop to load Set.NML", ACCENT, true},
        {disk.root() + "/notes.txt", "notes.txt: not an .nml file.", WARN, false},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.file)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &enter);
        // The refusal is read from the drop action and not from isAccepted(): Qt sends the later
        // move and leave events only to a widget that accepted the enter, and the leave below must
        // still reach the zone to restore its label.
        EXPECT_EQ(enter.dropAction(), c.accepted ? Qt::CopyAction : Qt::IgnoreAction) << c.file.toStdString();
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
        EXPECT_EQ(move.isAccepted(), c.accepted) << c.file.toStdString();
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->palette().color(QPalette::WindowText).name(), c.colour.toLower());
        // The background lights up for a refused file as well; only the text and its colour tell
        // the two apart.
        EXPECT_EQ(zone->palette().color(QPalette::Window).name(), BG3.toLower());
        // Leaving must bring back text, colour and background together, and the next round relies
        // on starting from there.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(label, &leave);
        EXPECT_EQ(label->text(), "drop .nml file here");
        EXPECT_EQ(label->palette().color(QPalette::WindowText).name(), DIM.toLower());
        EXPECT_EQ(zone->palette().color(QPalette::Window).name(), BG2.toLower());
    }
}

TEST_F(Window, TimingSignsNudgesTrackCountAndMethodsExplainThemselves) {
    // Collects the controls that have no tip instead of stopping at the first, so that one run
    // names them all.
    QStringList without;
    for (QLabel* sign : part(root, "timing_row")->findChildren<QLabel*>())
        if ((sign->text().startsWith("⇔") || sign->objectName().endsWith("_label")) && sign->toolTip().isEmpty())
            without << sign->text() + sign->objectName();
    for (const char* name : {"start_nudge", "end_nudge", "track_count"})
        if (part(root, name)->toolTip().isEmpty()) without << name;
    int methods = 0;
    for (QRadioButton* method : method_panel(root)->findChildren<QRadioButton*>()) {
        ++methods;
        if (method->toolTip().isEmpty()) without << method->text();
    }
    // Without this count, a search that found no buttons would pass as well. A method added to the
    // list or taken out changes the 7.
    EXPECT_EQ(methods, 7);
    EXPECT_TRUE(without.isEmpty()) << without.join(", ").toStdString();
}

TEST_F(Window, TheQuestionIsAsWideAsItsLongestLine) {
    const QString text = "a previous mockup NML exists.\n\nclean up before generating?\n\n"
                         "  Yes — remove old symlinks + delete mockup NML, then generate\n"
                         "  No — generate without cleaning up\n  Cancel — abort";
    int label_width = 0, longest = 0;
    testsupport::answer_next_box(root, [&](QMessageBox* box) {
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        label_width = label->width();
        longest = label->fontMetrics().horizontalAdvance("  Yes — remove old symlinks + delete mockup NML, then generate");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(qt_dialogs().ask(root, "previous mockup found", text, true), Answer::No);
    EXPECT_GT(longest, 0);
    EXPECT_GE(label_width, longest);
}

// The date fields show where to type: a box, a placeholder and a tip each; a click on a
// field's label puts the typing there; a refused file keeps what was typed.
TEST_F(Window, DateFieldsAreVisibleAndTheirLabelsLeadToThem) {
    root->show();
    root->activateWindow();
    // A widget reports focus only in an active window, so the hasFocus() checks below need this
    // wait to succeed first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    const struct {
        const char *field, *placeholder, *label, *typed;
        // A pointer to the panel's member lets the loop read the value bound to each field, and so
        // check that typing reached the right one of the three.
        BoundText HistoryPanel::*value;
    } fields[] = {
        {"fake_year", "YYYY", "y", "2019", &HistoryPanel::fake_year},
        {"fake_month", "MM", "m", "01", &HistoryPanel::fake_month},
        {"fake_day", "DD", "d", "05", &HistoryPanel::fake_day},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        auto* field = part<QLineEdit>(root, f.field);
        EXPECT_EQ(field->placeholderText(), f.placeholder);
        EXPECT_FALSE(field->toolTip().isEmpty());
        // The box: its frame stands out from the row around it.
        const QImage image = field->grab().toImage();
        // Samples the middle of the left edge and, below, of the top edge. Corners are avoided
        // because a rounded frame could leave the background showing there.
        EXPECT_NE(QColor(image.pixel(0, field->height() / 2)).name(), BG.toLower());
        EXPECT_NE(QColor(image.pixel(field->width() / 2, 0)).name(), BG.toLower());
        // The placeholder fits the box.
        EXPECT_GE(field->contentsRect().width(), field->fontMetrics().horizontalAdvance(f.placeholder));

        auto* label = part<QLabel>(root, (QByteArray(f.field) + "_label").constData());
        EXPECT_EQ(label->text(), f.label);
        EXPECT_EQ(label->toolTip(), field->toolTip());
        // A click on the label alone must move the focus, as the keys typed next go to the field
        // without a click on it.
        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, f.typed);
        // No file was loaded before, so the field began empty and holds just what was typed.
        EXPECT_EQ((history_panel(root)->*f.value).get(), f.typed);
    }

    // A file that is refused, or holds no play history, leaves the typed date as it was.
    app->_set_nml(disk.root() + "/notes.txt");
    // The two files are refused in different ways, one by its name and one for having no plays.
    // The second clears the panel's other values, which makes it the stricter test of the typed
    // date.
    app->_set_nml(write_set("blank.nml", QByteArray()));
    EXPECT_EQ(part<QLineEdit>(root, "fake_year")->text(), "2019");
    EXPECT_EQ(history_panel(root)->fake_month.get(), "01");
    EXPECT_EQ(history_panel(root)->fake_day.get(), "05");
}

// The timing row reads at a glance: its words and figures as large as the method list's
// small print and well lit on the dark ground, each with a tip.
TEST_F(Window, TheTimingRowIsReadable) {
    app->_set_nml(write_set("set.nml", history_text(evening_set())));
    root->show();
    // The file has to be loaded by now: labels still empty are skipped below, so without it the
    // start, the end and the count would go unchecked.
    QWidget* row = part(root, "timing_row");
    // How bright a colour looks (relative luminance, 0 to 255).
    const auto luminance = [](const QColor& c) { return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue(); };
    // A label without a tip of its own shows the tip of the control it belongs to.
    const auto tip = [row](QWidget* w) {
        // Climbs from the label through its parents and stops short of the row itself, so a tip on
        // the whole row does not count for a label in it.
        for (; w && w != row; w = w->parentWidget())
            if (!w->toolTip().isEmpty()) return w->toolTip();
        return QString();
    };
    QStringList unreadable;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        const QString text = label->text();
        // Left out are empty labels, the dot, the calendar sign and the arrows, which are not
        // words or figures to be read.
        if (text.isEmpty() || text == "·" || text == "📅" || qobject_cast<ArrowLabel*>(label)) continue;
        if (label->font().pixelSize() < 11) unreadable << text + " (small)";
        // DIM is the darkest shade still accepted, and a label in exactly that colour passes. The
        // weights add up to 1, so a grey of 128 has a luminance of 128.
        if (luminance(label->palette().color(QPalette::WindowText)) < luminance(QColor(DIM))) unreadable << text + " (dim)";
        if (tip(label).isEmpty()) unreadable << text + " (no tip)";
    }
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(", ").toStdString();
    EXPECT_EQ(part<QLabel>(track_count_ctrl(root), "count_now")->text(), "20");
}

// A long path breaks after a "/", never inside a folder's or the file's name.
TEST_F(Window, TheLoadedPathBreaksAfterASlash) {
    const QString path = disk.path("sets/a folder with a rather long name/another-long-folder-name-here/"
                                   "history_2024y05m17d_22h10m03s.nml");
    write_file(path, history_text(evening_set()));
    app->_set_nml(path);
    // A narrow window leaves the label too little width for this path, which forces at least one
    // break.
    root->resize(500, root->height());
    root->show();
    QApplication::processEvents();
    auto* label = part<QLabel>(root, "path_label");
    // The breaks are real line breaks in the label's text, so they can be checked here without
    // asking the layout.
    const QStringList lines = label->text().split('\n');
    ASSERT_GT(lines.size(), 1) << label->text().toStdString();
    // Put together again, the lines give the path unchanged: a break adds no character and
    // swallows none.
    EXPECT_EQ(lines.join(""), path);
    for (const QString& line : lines.first(lines.size() - 1)) EXPECT_TRUE(line.endsWith('/')) << line.toStdString();
    // The last line may begin with some folder names or hold the file name alone, depending on the
    // font's width; in both cases the name is whole.
    EXPECT_TRUE(lines.last().endsWith("/history_2024y05m17d_22h10m03s.nml") ||
                lines.last() == "history_2024y05m17d_22h10m03s.nml");
    // A line wider than the label would be cut off or wrapped a second time at a place of the
    // toolkit's choosing.
    for (const QString& line : lines) EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width());
    // The label must also have grown in height, or the lower lines would be laid out but not seen.
    EXPECT_GE(label->height(), lines.size() * label->fontMetrics().height());
}
