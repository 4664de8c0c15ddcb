// The open-mockup row: its two buttons act on the newest mockup of the loaded history's folder.
#include "app/controls/rounded_button.h"
#include "app/desktop/desktop.h"
#include "app/palette.h"
#include "app/panels/mockup_row.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory::ui;

namespace {

// QColor::name() gives lower-case "#rrggbb", so callers lower the palette constant before
// comparing.
QString colour_at(QWidget* w, QPoint at) { return QColor(w->grab().toImage().pixel(at)).name(); }

// Replaces the desktop seam with recorders, so a click leaves its address in opened or its command
// line in started. The tests set opens and launched to choose the answer the row gets.
class ShowInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder name with a space and a '#', which an address must keep.
        ASSERT_TRUE(QDir(dir.path()).mkpath("My Sets #2"));
        folder = dir.filePath("My Sets #2");
        source = folder + "/history_2024y05m17d_22h10m03s.nml";
        // The later-dated mockup is also written last, so name order and writing order agree on
        // which is newest.
        for (const char* name : {"mockup_history_2023y12m31d_23h59m59s.nml", "mockup_history_2024y05m17d_22h10m03s.nml"})
            testsupport::write_file(folder + "/" + name, "made by an earlier run");
        // The seam outlives the test, so TearDown must put the saved one back or later tests would
        // call into a destroyed fixture.
        saved = desktop_seam();
        desktop_seam().open_url = [this](const QUrl& url) {
            opened << url;
            return opens;
        };
        desktop_seam().launch = [this](const QString& program, const QStringList& args,
                                       std::function<void(const Launched&)> done) {
            started << program + " " + args.join(' ');
            // Answers before launch returns, so a test can check the outcome right after the
            // click.
            done(launched);
        };
    }
    void TearDown() override { desktop_seam() = saved; }

    QTemporaryDir dir;
    QString folder, source;
    DesktopSeam saved;
    QList<QUrl> opened;
    QStringList started;
    bool opens = true;
    // First whether the program started, then its error text; {true, "…"} is a program that ran
    // but reported a failure.
    Launched launched{true, {}};
};

}  // namespace

TEST_F(ShowInFolder, TheButtonBesideOpenMockupShowsTheNewestMockup) {
    QWidget parent;
    auto* row = new MockupRow(&parent);
    QSignalSpy logged(row, &MockupRow::log);
    row->_fill_sablewick_row(source);
    row->_fill_sablewick_row(source);  // rebuilt, not added to
    const QList<RoundedButton*> buttons = row->findChildren<RoundedButton*>();
    // No events run between the two fills, so the first pair must be gone at once; buttons left
    // for a later deletion would make this four.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->objectName(), "open_mockup_btn");
    RoundedButton* show = buttons[1];
    EXPECT_EQ(show->objectName(), "show_in_folder_btn");
    EXPECT_EQ(show->accessibleName(), "show in folder");
    // 14 characters at 8 pixels plus 18 of padding on each side: 148 wide.
    EXPECT_EQ(show->size(), QSize(14 * 8 + 2 * 18, 34));
    EXPECT_EQ(colour_at(show, {show->width() / 2, 3}), BG3.toLower());  // the plain palette
    parent.resize(600, 40);
    parent.show();
    row->resize(600, 34);
    QApplication::processEvents();
    // QRect::right() is x + width - 1, so this asks for at least one free pixel.
    EXPECT_GT(show->x(), buttons[0]->geometry().right() + 1);  // a gap between the two

    const QString newest = folder + "/mockup_history_2024y05m17d_22h10m03s.nml";
    QTest::mouseClick(show, Qt::LeftButton);
#ifdef Q_OS_MACOS
    EXPECT_EQ(started, QStringList{"open -R " + newest});  // the Finder selects the file itself
    EXPECT_TRUE(opened.isEmpty());
    // When open cannot start, the folder opens instead.
    launched = Launched{false, "cannot start"};
    QTest::mouseClick(show, Qt::LeftButton);
#else
    EXPECT_TRUE(started.isEmpty());
#endif
    // On macOS this one comes from the second click, elsewhere from the first.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "file");
    // Unescaped, the '#' would begin a fragment and cut the path short.
    EXPECT_EQ(opened[0].toLocalFile(), folder);
    EXPECT_EQ(logged.size(), 0);
}

TEST_F(ShowInFolder, EveryFailureIsToldInTheLog) {
    QWidget parent;
    auto* row = new MockupRow(&parent);
    QSignalSpy logged(row, &MockupRow::log);
    row->_fill_sablewick_row(source);
    auto* show = row->findChild<RoundedButton*>("show_in_folder_btn");
    ASSERT_TRUE(show);
    const QString newest = folder + "/mockup_history_2024y05m17d_22h10m03s.nml";
    QStringList expected;
#ifdef Q_OS_MACOS
    launched = Launched{true, "The file does not exist."};
    QTest::mouseClick(show, Qt::LeftButton);
    expected << "could not show " + newest + ": The file does not exist.";
    // From here macOS falls back to opening the folder, so the click below expects the same
    // message on each platform.
    launched = Launched{false, "cannot start"};
#endif
    opens = false;
    QTest::mouseClick(show, Qt::LeftButton);
    expected << "could not show " + newest + ": no file manager opens " + folder + ".";
    QStringList told;
    for (const QList<QVariant>& signal : logged) {
        told << signal[0].toString();
        EXPECT_EQ(signal[1].value<quillory::LogTag>(), quillory::LogTag::warn);
    }
    EXPECT_EQ(told, expected);
}
