// The whole road through the window with the real jobs, real files and real symbolic
// links: load, preview, edit a name, generate, open, clean up.
#include "app/app.h"
#include "app/desktop/desktop.h"
#include "app/dialogs.h"
#include "core/jobs/generate_job.h"
#include "window_fixture.h"
#include "window_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory;
using namespace quillory::ui;
using testsupport::read_file;
using testsupport::write_file;
using namespace window_parts;

namespace {

// Serves both as the fixture's name under generate/ and as the name of its copy in the history
// folder.
const QString SOURCE = QStringLiteral("history_2024y05m17d_22h25m00s.nml");
// The second name ends in upper-case .FLAC while its link is expected to end in .flac, and the
// third has no extension at all.
const QStringList AUDIO = {QStringLiteral("01 - Alpha - First Light (Radio Edit).mp3"),
                           QStringLiteral("Beta & Co - Second.FLAC"), QStringLiteral("Gamma - Third")};

QStringList symlinks_in(const QString& folder) {
    QStringList links;
    // QDir::System is needed to list links whose target is gone, so a dangling link left behind
    // would still be counted.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isSymLink()) links << entry.absoluteFilePath();
    return links;
}

}  // namespace

using EndToEnd = testsupport::WindowTest;

// Each stage works on what the one before left on disk and in the window, so the order matters:
// the preview's names are edited, the edited names are generated, and the resulting mockup is
// opened and then cleaned up.
TEST_F(EndToEnd, PreviewEditGenerateOpenCleanUp) {
    const QString music = disk.music();
    const QString history_dir = disk.history_dir();
    disk.add_audio(AUDIO);
    // Kept in memory to compare with the history file after the cleanup; an empty read would make
    // that comparison prove nothing.
    const QByteArray source_bytes = read_file(testsupport::fixture_path("generate/" + SOURCE));
    ASSERT_FALSE(source_bytes.isEmpty());
    const QString source = history_dir + "/" + SOURCE;
    write_file(source, source_bytes);

    // The seams are shared beyond this test, so copies are taken before replacing their functions
    // and put back at the end.
    const DialogSeam saved_dialogs = dialog_seam();
    const DesktopSeam saved_desktop = desktop_seam();
    QStringList questions, opened;
    // Answers Yes to each question and records its title, so the test can tell at which stage a
    // question was asked.
    dialog_seam().ask = [&](QWidget*, const QString& title, const QString&, bool) {
        questions << title;
        return Answer::Yes;
    };
    // Reports failure before returning, which leaves open_url as the way to open the mockup, with
    // nothing to wait for after the click.
    desktop_seam().launch = [](const QString&, const QStringList&, std::function<void(const Launched&)> done) {
        done(Launched{false, "cannot start"});
    };
    desktop_seam().open_url = [&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    };

    app->_set_nml(source);
    // A label that matches no button passes silently here; the check of the method after the loop
    // catches it.
    for (QRadioButton* r : root->findChildren<QRadioButton*>())
        if (r->text() == "auto-generate  (swap rules)") r->click();
    ASSERT_EQ(method_panel(root)->method.get(), NameMethod::auto_generate);
    count_entry(track_count_ctrl(root))->setText("3");

    // Preview: names in the editor, nothing on disk yet.
    app->_run_preview();
    // The preview runs as a job, so the editor is read only once the window is idle again.
    ASSERT_TRUE(wait_until_idle());
    // An editor without names gives an empty list, which fails the size check and prints the log.
    QStringList names = name_editor(root)->_get_editor_names().value_or(QStringList{});
    ASSERT_EQ(names.size(), 3) << log_text(root)->toPlainText().toStdString();
    EXPECT_TRUE(symlinks_in(music).isEmpty());

    // Edit one name, then generate from the editor.
    names[1] = "Edited Artist - Edited Title";
    // Rows count from 0, so this is the second track, the Beta & Co file. The list and the table
    // change together because the sidecar is compared with the list below.
    type_name(root, 1, names[1]);
    app->_run_generate();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_TRUE(questions.isEmpty());  // no earlier mockup
    const QStringList mockups = QDir(history_dir).entryList({"mockup_*.nml"}, QDir::Files);
    ASSERT_EQ(mockups.size(), 1) << log_text(root)->toPlainText().toStdString();
    const QString mockup = history_dir + "/" + mockups[0];
    const QString sidecar = sidecar_path_for(mockup);
    // The sidecar holds one name per line in track order; skipping empty parts ignores the empty
    // piece after a final line break.
    EXPECT_EQ(QString::fromUtf8(read_file(sidecar)).split('\n', Qt::SkipEmptyParts), names);
    EXPECT_TRUE(QString::fromUtf8(read_file(mockup)).contains("FILE=\"Edited Artist - Edited Title.flac\""));

    const QStringList links = symlinks_in(music);
    EXPECT_EQ(links.size(), 3);
    const QString edited_link = music + "/Edited Artist - Edited Title.flac";
    EXPECT_TRUE(links.contains(edited_link));
    EXPECT_EQ(QFileInfo(edited_link).symLinkTarget(), music + "/Beta & Co - Second.FLAC");
    // A set drops duplicates: two links to the same file would leave 2 targets instead of 3.
    QSet<QString> targets;
    for (const QString& link : links) targets.insert(QFileInfo(link).symLinkTarget());
    EXPECT_EQ(targets.size(), 3);

    // The open-mockup button launches on the written mockup.
    const QList<RoundedButton*> buttons = mockup_row(root)->findChildren<RoundedButton*>();
    ASSERT_EQ(buttons.size(), 2);  // open, and show in folder
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{mockup});

    // Clean up the folder: links and mockup files go, the real files stay.
    app->_run_cleanup();
    ASSERT_TRUE(wait_until_idle());
    // The list was never emptied, so this also shows that opening the mockup asked nothing.
    EXPECT_EQ(questions, QStringList{"deep scan cleanup"});
    EXPECT_TRUE(symlinks_in(music).isEmpty()) << log_text(root)->toPlainText().toStdString();
    EXPECT_FALSE(QFile::exists(mockup));
    EXPECT_FALSE(QFile::exists(sidecar));
    // Comparing contents, not just existence, shows that removing the links did not touch the
    // files they pointed to.
    for (const QString& file : AUDIO) EXPECT_EQ(read_file(music + "/" + file), "audio of " + file.toUtf8());
    EXPECT_EQ(read_file(source), source_bytes);
    EXPECT_TRUE(mockup_row(root)->findChildren<RoundedButton*>().isEmpty());  // no mockup left to open

    dialog_seam() = saved_dialogs;
    desktop_seam() = saved_desktop;
}

TEST_F(EndToEnd, JobOutlivesItsWindow) {
    const QString source = history_dir() + "/" + SOURCE;
    write_file(source, read_file(testsupport::fixture_path("generate/" + SOURCE)));

    app->_set_nml(source);
    method_panel(root)->method.set(NameMethod::shuffle_mix);
    // Holding a shared pointer of its own keeps the channel readable after the window is deleted.
    const std::shared_ptr<JobChannel> channel = app->_channel;
    app->_run_preview();
    delete root;  // the window closes while the job runs
    // Cleared so that the fixture's pointer does not dangle after the delete.
    root = nullptr;
    // The abandoned job still finds its channel and puts its one result.
    ASSERT_TRUE(testsupport::waited_for("the abandoned job's result", [&] { return !channel->done_q.empty(); }));
    const std::optional<JobResult> result = channel->done_q.try_get();
    ASSERT_TRUE(result.has_value());
    // std::get throws if the result is of another kind, so this also checks that the job ended
    // with names.
    EXPECT_EQ(std::get<PreviewNames>(*result).names.size(), 3);
}
