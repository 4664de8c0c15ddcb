// The table of the planned mockup on the real histories: each row, as the count and the
// nudges change, against the player view of the mockup written from the table's names.
#include "command_fixture.h"

#include "core/history/player_view.h"
#include "core/history/traktor_key.h"
#include "core/text/text.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace quillory;
using namespace quillory::ui;
using namespace window_parts;

namespace {

class NameTableTest : public command_fixture::Desk {
protected:
    // The history in the History folder, and the music tree built from its collection's
    // LOCATIONs exactly as written, one file each.
    QString place_real_history(const QString& source) const {
        const QByteArray bytes = testsupport::read_file(source);
        const QString text = QString::fromUtf8(bytes);
        for (const CollectionEntry& entry : collection_entries(text)) {
            const TraktorKey key(xml_unescape(entry.key));
            if (const std::optional<QString> file = key.music_file_path())
                testsupport::write_file(*file, "audio of " + file->toUtf8());
        }
        const QString history = disk.history(QFileInfo(source).fileName());
        testsupport::write_file(history, bytes);
        return history;
    }
    // A preview of the first `tracks` plays through its button, its job run here.
    // The count typed into its control and confirmed, as a user does.
    void type_count(int tracks) const {
        QLineEdit* entry = count_entry(track_count_ctrl(root));
        entry->setText(QString::number(tracks));
        QTest::keyClick(entry, Qt::Key_Return);
        ASSERT_EQ(history_panel(root)->track_count.get(), tracks);
    }
    void click_preview_and_run(int tracks) {
        type_count(tracks);
        QTest::mouseClick(button(root, "preview_btn"), Qt::LeftButton);
        ASSERT_TRUE(last_started<PreviewRequest>());
        run_started_job();
        ASSERT_EQ(editor_text(root)->rowCount(), tracks) << log_text(root)->toPlainText().toStdString();
    }
    QString cell(int row, int column) const { return editor_text(root)->item(row, column)->text(); }
};

QString clock(const QString& seconds) {
    const qint64 t = seconds.toLongLong();
    return QString::asprintf("%02lld:%02lld", t / 3600, t / 60 % 60);
}

}  // namespace

TEST_F(NameTableTest, EveryRowIsThePlayTheMockupWillHold) {
    const QString dir = testsupport::shared_fixture_dir("traktor");
    if (dir.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    for (const QString& name : QDir(dir).entryList({"*.nml"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString history = place_real_history(dir + "/" + name);
        app->_set_nml(history);
        method_panel(root)->method.set(NameMethod::auto_generate);
        const PlayerView source = player_view_of_text(read_history_file(history));
        const int actual = int(source.rows.size());
        ASSERT_GT(actual, 1);

        click_preview_and_run(actual);
        // Two plays more than the history: they repeat its first two. A start nudge moves them all.
        type_count(actual + 2);
        history_panel(root)->start_nudge_m.set("5");
        ASSERT_EQ(editor_text(root)->rowCount(), actual + 2);
        type_name(root, 1, "Typed Here - In Place");
        EXPECT_EQ(cell(actual + 1, NAME_COLUMN), "Typed Here - In Place");
        EXPECT_EQ(editor_text(root)->item(actual + 1, MARK_COLUMN)->toolTip(), "repeat of play 2");
        EXPECT_FALSE(editor_text(root)->item(actual + 1, NAME_COLUMN)->flags() & Qt::ItemIsEditable);

        // What the mockup written from these names shows, row by row.
        QTest::mouseClick(button(root, "gen_btn"), Qt::LeftButton);
        while (!started.empty() && !std::holds_alternative<GenerateRequest>(started.back())) run_started_job();
        ASSERT_TRUE(last_started<GenerateRequest>());
        EXPECT_EQ(last_started<GenerateRequest>()->mockup.tracks, actual + 2);
        run_started_job();
        const QStringList mockups = QDir(disk.history_dir()).entryList({"mockup_*.nml"}, QDir::Files);
        ASSERT_EQ(mockups.size(), 1) << log_text(root)->toPlainText().toStdString();
        const PlayerView mockup = player_view_of_text(read_history_file(disk.history(mockups[0])));
        ASSERT_EQ(mockup.rows.size(), actual + 2);
        for (int i = 0; i < actual + 2; ++i) {
            SCOPED_TRACE(i);
            const PlayerRow& row = mockup.rows.at(i);
            EXPECT_EQ(cell(i, TIME_COLUMN), clock(row.time));
            const PlayerEntry* entry = mockup.entry_of(row);
            ASSERT_TRUE(entry);
            if (row.type != PlayType::streamed) {
                const QString shown = entry->field(u"ARTIST").value_or(u"").toString() + " - " +
                                      entry->field(u"TITLE").value_or(u"").toString();
                EXPECT_EQ(shown, cell(i, NAME_COLUMN));
            }
            const PlayerEntry* real = source.entry_of(source.rows.at(i % actual));
            ASSERT_TRUE(real);
            EXPECT_TRUE(cell(i, REAL_COLUMN).contains(real->field(u"TITLE").value_or(u"").toString()));
        }
        // Sharing a screen: the real column hides.
        part<QCheckBox>(root, "real_toggle")->click();
        EXPECT_TRUE(editor_text(root)->isColumnHidden(REAL_COLUMN));
        part<QCheckBox>(root, "real_toggle")->click();
        for (const QString& file : QDir(disk.history_dir()).entryList({"mockup_*"}, QDir::Files)) QFile::remove(disk.history(file));
        history_panel(root)->start_nudge_m.set("0");
    }
}

// The mark says what a row needs, in its tooltip: a real text shown (in the warn colour, the
// text named), a play without a name that gets a fill-up one, a file that is not there.
TEST_F(NameTableTest, TheMarkSaysWhatARowNeeds) {
    const QString history = write_history("set.nml", {"Leftfield - Open Up.mp3", "Bicep - Glue.mp3", "Orbital - Halcyon.mp3"});
    QFile::remove(music("Orbital - Halcyon.mp3"));
    app->_set_nml(history);
    method_panel(root)->method.set(NameMethod::auto_generate);
    click_preview_and_run(3);
    type_name(root, 0, "Leftfield - Fresh");
    type_name(root, 1, "");
    const struct {
        int row;
        QString mark, tip, colour;
    } rows[] = {
        {0, "⚠", "shows a real text: “Leftfield”", WARN},
        {1, "+", "fill-up name: the generation gives this play a name of its own", FAINT},
        {2, "∅", "file missing: the mockup has no file to link for it", FAINT},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const QTableWidgetItem* mark = editor_text(root)->item(r.row, MARK_COLUMN);
        EXPECT_EQ(mark->text(), r.mark);
        EXPECT_EQ(mark->toolTip(), r.tip);
        EXPECT_EQ(mark->foreground().color().name(), r.colour.toLower());
    }
    // Fixed in place, the warning goes.
    type_name(root, 0, "Someone - Fresh");
    EXPECT_TRUE(editor_text(root)->item(0, MARK_COLUMN)->text().isEmpty());
}
