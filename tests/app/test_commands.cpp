// The generate and clean-up commands: their questions, the pre-clean-up, the values they
// hand to their jobs, and the open-mockup row.
#include "command_fixture.h"

#include "app/desktop/desktop.h"
#include "app/dialogs.h"
#include "app/palette.h"
#include "job_test_util.h"
#include "message_boxes.h"
#include "stand_ins.h"

#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace quillory;
using namespace quillory::ui;
using command_fixture::Desk;
using namespace window_parts;

namespace {

const QString STAMPED = QStringLiteral("history_2024y05m17d_22h10m03s.nml");
const QString MOCKUP = QStringLiteral("mockup_history_2024y05m17d_22h10m03s.nml");
const QString SIDECAR = QStringLiteral("mockup_history_2024y05m17d_22h10m03s.fakenames.txt");

const QString OTHER = QStringLiteral("history_2024y06m01d_20h00m00s.nml");
const QString OTHER_MOCKUP = "mockup_" + OTHER;
const QString USERS_LINK = QStringLiteral("My Own Edit (user link).mp3");
const QString CANCELLED = QStringLiteral("clean-up cancelled — nothing removed.");

// Answers every question with `answer` and remembers what was asked.
class Commands : public Desk {
protected:
    struct Question {
        QString title, text;
        QList<Answer> answers;
    };
    QList<Question> asked;
    Answer answer = Answer::Cancel;
    DialogSeam saved = dialog_seam();

    Commands() {
        dialog_seam().ask = [this](QWidget*, const QString& title, const QString& text, bool with_cancel) {
            asked.append({title, text, with_cancel ? QList{Answer::Yes, Answer::No, Answer::Cancel} : QList{Answer::Yes, Answer::No}});
            return answer;
        };
        dialog_seam().choose = [this](QWidget*, const QString& title, const QString& text, const QList<Answer>& answers) {
            asked.append({title, text, answers});
            return answer;
        };
    }
    ~Commands() override { dialog_seam() = saved; }

    // The command buttons, pressed as a user presses them: each starts its flow.
    void click(const char* command) { QTest::mouseClick(button(root, command), Qt::LeftButton); }

    // A job that has ended, as the poll sees it.
    void finish_job() {
        app->done_q.put(JobResult{});
        app->_poll_queue();
    }
    // The questions come after their scans; a generation with edited names first checks them.
    // The scans and checks run here, and their answers reach the window through the poll.
    void press_cleanup() {
        const std::size_t before = started.size();
        click("clean_btn");
        if (started.size() > before && last_started<CleanupScanRequest>()) run_started_job();
    }
    void press_generate() {
        std::size_t before = started.size();
        click("gen_btn");
        if (started.size() > before && last_started<NamesCheckRequest>()) {
            before = started.size();
            run_started_job();
        }
        if (started.size() > before && last_started<CleanupScanRequest>()) run_started_job();
    }
    std::size_t cleanups_started() const {
        return std::count_if(started.begin(), started.end(),
                             [](const JobRequest& r) { return std::holds_alternative<CleanupRequest>(r); });
    }

    // A mockup of the history as the generation writes it, with these names.
    void make_mockup(const QString& history, const QStringList& names) const {
        GenerateRequest r;
        r.nml_path = history;
        r.names.method = NameMethod::auto_generate;
        r.edited_names = names;
        r.mockup.tracks = static_cast<int>(names.size());
        ASSERT_FALSE(jobtest::generate(r).path().isEmpty());
    }
    // The user's own link to a file of its own folder: no clean-up may take it.
    void add_users_link() const { ASSERT_TRUE(QFile::link(music("A - One.mp3"), music(USERS_LINK))); }
    bool users_link_kept() const { return QFileInfo(music(USERS_LINK)).symLinkTarget() == music("A - One.mp3"); }
    QColor last_line_colour() const {
        return log_text(root)->document()->lastBlock().previous().begin().fragment().charFormat().foreground().color();
    }
};

bool is_link(const QString& path) { return QFileInfo(path).isSymLink(); }

}  // namespace

// "previous mockup found" names what each answer removes: Yes this history's mockups, Yes to
// All every mockup of the folder; No generates beside them; Cancel leaves a line.
TEST_F(Commands, PreviousMockupNamesWhatGoesAndEveryAnswerDoesWhatItSays) {
    const QString history = write_history(STAMPED, {"A - One.mp3", "B - Two.mp3"});
    make_mockup(history, {"Fake - One", "Fake - Two"});
    make_mockup(write_history(OTHER, {"A - One.mp3", "B - Two.mp3"}), {"Other - One", "Other - Two"});
    add_users_link();
    app->_set_nml(history);
    method_panel(root)->method.set(NameMethod::auto_generate);

    // What the answers would remove is counted on the worker first.
    answer = Answer::Cancel;
    click("gen_btn");
    ASSERT_TRUE(last_started<CleanupScanRequest>());
    EXPECT_EQ(last_started<CleanupScanRequest>()->history_folder, history_dir());
    EXPECT_EQ(last_started<CleanupScanRequest>()->history, STAMPED);
    EXPECT_TRUE(app->running);
    EXPECT_TRUE(asked.isEmpty());
    run_started_job();
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "previous mockup found");
    EXPECT_EQ(asked[0].text,
              "a previous mockup of this history exists: mockup_history_2024y05m17d_22h10m03s.nml\n"
              "clean up before generating? the 1 link(s) of yours in their music folders stay.\n"
              "  Yes — remove this history's 1 mockup(s) and their 2 link(s), then generate\n"
              "  Yes to All — remove all 2 mockup(s) of this folder and their 4 link(s), then generate\n"
              "  No — generate without cleaning up\n"
              "  Cancel — abort");
    EXPECT_EQ(asked[0].answers, (QList<Answer>{Answer::Yes, Answer::YesToAll, Answer::No, Answer::Cancel}));
    // The scanning line keeps the scan's last count.
    EXPECT_EQ(log_lines().mid(log_lines().size() - 2), (QStringList{"looking at the earlier mockups…  1 of 1 folders", CANCELLED}));
    EXPECT_EQ(last_line_colour().name(), TEXT.toLower());
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(app->running);

    const struct {
        Answer answer;
        CleanFirst clean_first;
    } answers[] = {{Answer::No, CleanFirst::none}, {Answer::YesToAll, CleanFirst::every_mockup}, {Answer::Yes, CleanFirst::this_history}};
    for (const auto& c : answers) {
        answer = c.answer;
        press_generate();
        const auto* request = last_started<GenerateRequest>();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->mockup.clean_first, c.clean_first);
        EXPECT_EQ(request->nml_path, history);
        EXPECT_TRUE(app->running);
        EXPECT_TRUE(log_lines().isEmpty());
        if (c.answer != Answer::Yes) finish_job();
    }

    // Yes, carried out: this history's mockup and links go, the other's and the user's stay.
    run_started_job();
    EXPECT_FALSE(app->running);
    EXPECT_TRUE(log_lines().contains("✓ mockup checked: 35 entries, all playable, no real names")) << log().toStdString();
    EXPECT_TRUE(log_lines().contains("1 mockup(s) go, with the files written beside them:"));
    EXPECT_FALSE(is_link(music("Fake - One.mp3")) || is_link(music("Fake - Two.mp3")));
    EXPECT_TRUE(is_link(music("Other - One.mp3")) && is_link(music("Other - Two.mp3")));
    EXPECT_TRUE(users_link_kept());
    const QStringList mockups = QDir(history_dir()).entryList({"mockup_*.nml"}, QDir::Files, QDir::Name);
    EXPECT_EQ(mockups, (QStringList{"mockup_history_2024y05m17d_00h22m03s.nml", OTHER_MOCKUP}));  // the new one, dated
}

// Only the answers that remove something are offered; a folder without mockups asks nothing.
TEST_F(Commands, PreviousMockupOffersWhatTheFolderHolds) {
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    app->_set_nml(history);
    press_generate();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_TRUE(last_started<GenerateRequest>());
    finish_job();

    const struct {
        QString mockup;
        QString start;
        QList<Answer> answers;
    } cases[] = {
        {MOCKUP,
         "a previous mockup of this history exists: " + MOCKUP + "\n"
         "clean up before generating? the 0 link(s) of yours in their music folders stay.\n"
         "  Yes — remove this history's 1 mockup(s) and their 0 link(s), then generate\n"
         "  No — generate without cleaning up\n  Cancel — abort",
         {Answer::Yes, Answer::No, Answer::Cancel}},
        {OTHER_MOCKUP,
         "this folder holds 1 mockup(s) of other histories only.\n"
         "clean up before generating? the 0 link(s) of yours in their music folders stay.\n"
         "  Yes to All — remove all 1 mockup(s) of this folder and their 0 link(s), then generate\n"
         "  No — generate without cleaning up\n  Cancel — abort",
         {Answer::YesToAll, Answer::No, Answer::Cancel}},
    };
    for (const auto& c : cases) {
        const QString mockup = write_mockup_in_history_dir(c.mockup);
        asked.clear();
        answer = Answer::Cancel;
        press_generate();
        ASSERT_EQ(asked.size(), 1) << c.mockup.toStdString();
        EXPECT_EQ(asked[0].text, c.start);
        EXPECT_EQ(asked[0].answers, c.answers);
        EXPECT_EQ(log_lines().last(), CANCELLED);
        ASSERT_TRUE(QFile::remove(mockup));
        ASSERT_TRUE(QFile::remove(sidecar_path_for(mockup)));
    }
}

// The questions as the real message box shows them, offscreen: title, text and buttons, and
// the answer of the button pressed (Escape closes the box as Cancel).
TEST_F(Commands, TheQuestionsComeThroughTheRealDialog) {
    dialog_seam() = qt_dialogs();
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    make_mockup(history, {"Fake - One"});
    write_mockup_in_history_dir(OTHER_MOCKUP);
    app->_set_nml(history);
    root->show();
    struct Seen {
        QString title, text;
        QMessageBox::StandardButtons buttons;
    };
    QList<Seen> seen;
    const auto answer_next = [this, &seen](std::function<void(QMessageBox*)> press) {
        testsupport::answer_next_box(root, [&seen, press](QMessageBox* box) {
            seen.append({box->windowTitle(), box->text(), box->standardButtons()});
            press(box);
        });
    };
    const auto click = [](QMessageBox::StandardButton button) { return [button](QMessageBox* box) { box->button(button)->click(); }; };

    answer_next(click(QMessageBox::YesToAll));
    press_generate();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].title, "previous mockup found");
    EXPECT_EQ(seen[0].text, "a previous mockup of this history exists: " + MOCKUP + "\n"
                            "clean up before generating? the 0 link(s) of yours in their music folders stay.\n"
                            "  Yes — remove this history's 1 mockup(s) and their 1 link(s), then generate\n"
                            "  Yes to All — remove all 2 mockup(s) of this folder and their 1 link(s), then generate\n"
                            "  No — generate without cleaning up\n"
                            "  Cancel — abort");
    EXPECT_LE(seen[0].text.count(QLatin1Char('\n')), 5);
    EXPECT_EQ(seen[0].buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel);
    ASSERT_TRUE(last_started<GenerateRequest>());
    EXPECT_EQ(last_started<GenerateRequest>()->mockup.clean_first, CleanFirst::every_mockup);
    finish_job();

    answer_next([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    press_generate();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(log_lines().last(), CANCELLED);
    EXPECT_FALSE(app->running);

    answer_next(click(QMessageBox::No));
    press_cleanup();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[2].title, "deep scan cleanup");
    EXPECT_TRUE(seen[2].text.startsWith("folder: " + history_dir() + "\n\n2 mockup(s) go, with the files written beside them:\n"))
        << seen[2].text.toStdString();
    EXPECT_EQ(seen[2].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(log_lines().last(), CANCELLED);
    EXPECT_EQ(cleanups_started(), 0u);
    EXPECT_TRUE(is_link(music("Fake - One.mp3")));
}

// In the real boxes Return, like Escape, gives the answer that changes nothing: no real name
// is written and no mockup removed by a key pressed in haste.
TEST_F(Commands, ReturnAndEscapeInTheRealBoxesChangeNothing) {
    dialog_seam() = qt_dialogs();
    const QString history = write_history(STAMPED, {"Leftfield - Open Up.mp3"});
    app->_set_nml(history);
    root->show();
    const auto key = [](Qt::Key k) { return [k](QMessageBox* box) { QTest::keyClick(box, k); }; };
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
        preview_gives({"Leftfield - Open Up"});
        testsupport::answer_next_box(root, key(k));
        press_generate();
        EXPECT_FALSE(last_started<GenerateRequest>()) << k;
        EXPECT_EQ(log_lines().last(), "nothing generated: edit the names that show a real artist or title.") << k;
    }
    make_mockup(history, {"Fake - One"});
    preview_gives({"Fresh - Name"});
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
        testsupport::answer_next_box(root, key(k));
        press_generate();
        EXPECT_FALSE(last_started<GenerateRequest>()) << k;
        EXPECT_EQ(log_lines().last(), CANCELLED) << k;
    }
    EXPECT_TRUE(QFileInfo::exists(history_dir() + "/" + MOCKUP));
    EXPECT_FALSE(app->running);
}

TEST_F(Commands, GenerateHandsTheWindowsValuesToItsJob) {
    struct Case {
        QString source, year, month, day, start_nudge, end_nudge;
        std::optional<QString> prefix;
        qint64 start_secs, end_secs;
    };
    const Case cases[] = {
        {STAMPED, "2023", "12", "31", "0", "0", "history_2023y12m31d_22h10m03s", 0, 0},
        {"set.nml", "2023", "12", "31", "-5", "abc", "history_2023y12m31d_00h00m00s", -300, 0},
        {"set.nml", "2024", "2", "9", "", "+7", "history_2024y02m09d_00h00m00s", 0, 420},  // two digits each
        {STAMPED, "", "", "", "200000000000000000", " 3 ", std::nullopt, 0, 180},  // beyond 64 bits: 0
    };
    for (const Case& c : cases) {
        app->_set_nml(write_history(c.source, {"A - One.mp3"}));
        history_panel(root)->fake_year.set(c.year);
        history_panel(root)->fake_month.set(c.month);
        history_panel(root)->fake_day.set(c.day);
        history_panel(root)->start_nudge_m.set(c.start_nudge);
        history_panel(root)->end_nudge_m.set(c.end_nudge);
        click("gen_btn");
        const auto* request = last_started<GenerateRequest>();
        ASSERT_TRUE(request) << c.source.toStdString();
        EXPECT_EQ(fake_prefix_of(*request), c.prefix) << c.day.toStdString();
        EXPECT_EQ(request->mockup.start_nudge_secs, c.start_secs) << c.start_nudge.toStdString();
        EXPECT_EQ(request->mockup.end_nudge_secs, c.end_secs) << c.end_nudge.toStdString();
        finish_job();
    }

    // The rest of the values, and the edited names until "clear".
    method_panel(root)->method.set(NameMethod::shuffle_mix);
    method_panel(root)->scramble.set(true);
    count_entry(track_count_ctrl(root))->setText("7");  // typed, not yet confirmed
    preview_gives({" Fake - One ", "", "Fake - Two"});
    press_generate();
    const auto* request = last_started<GenerateRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->nml_path, history_panel(root)->nml_path.get());
    EXPECT_EQ(request->names.method, NameMethod::shuffle_mix);
    EXPECT_EQ(request->mockup.tracks, 7);
    EXPECT_FALSE(request->names.cross);
    EXPECT_TRUE(request->names.scramble);
    EXPECT_EQ(request->edited_names, (QStringList{"Fake - One", "", "Fake - Two"}));  // a blank line keeps its track
    finish_job();
    name_editor(root)->_clear_editor();
    click("gen_btn");
    EXPECT_FALSE(last_started<GenerateRequest>()->edited_names.has_value());
}

// The two choices of what a mockup hides: off in a settings file written before them; clicked,
// they reach every generation, the one after "previous mockup found" too, and the settings
// file keeps them beside the keys for the next start.
TEST_F(Commands, TheMockupChoicesReachEveryGenerationAndTheNextStart) {
    const QString config = disk.root() + "/.config/sablewick-mockup/config.json";
    testsupport::write_file(config, R"({"ANTHROPIC_API_KEY": "sk-1"})");
    // What a new window shows: its two boxes, checked or not.
    const auto next_start = [] {
        QWidget window;
        new App(&window);
        return std::pair{part<QCheckBox>(&window, "own_links_folder_box")->isChecked(),
                         part<QCheckBox>(&window, "leave_out_cover_art_box")->isChecked()};
    };
    EXPECT_EQ(next_start(), std::pair(false, false));

    app->_set_nml(write_history(STAMPED, {"A - One.mp3"}));
    struct Step {
        const char* click;  // the box clicked before generating, if any
        bool links, cover;
        QByteArray file;
    };
    const Step steps[] = {
        {nullptr, false, false, R"({"ANTHROPIC_API_KEY": "sk-1"})"},
        {"own_links_folder_box", true, false, R"({"ANTHROPIC_API_KEY": "sk-1", "own_links_folder": true})"},
        {"leave_out_cover_art_box", true, true,
         R"({"ANTHROPIC_API_KEY": "sk-1", "own_links_folder": true, "leave_out_cover_art": true})"},
        {"own_links_folder_box", false, true,
         R"({"ANTHROPIC_API_KEY": "sk-1", "own_links_folder": false, "leave_out_cover_art": true})"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click ? step.click : "no click");
        if (step.click) QTest::mouseClick(part<QCheckBox>(root, step.click), Qt::LeftButton);
        press_generate();
        const auto* request = last_started<GenerateRequest>();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->mockup.own_links_folder, step.links);
        EXPECT_EQ(request->mockup.no_cover_art, step.cover);
        finish_job();
        EXPECT_EQ(testsupport::read_file(config), step.file);
        EXPECT_EQ(next_start(), std::pair(step.links, step.cover));
    }

    // "previous mockup found", answered Yes: the generation after the clean-up keeps them.
    write_mockup_in_history_dir(MOCKUP);
    answer = Answer::Yes;
    press_generate();
    const auto* request = last_started<GenerateRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mockup.clean_first, CleanFirst::this_history);
    EXPECT_FALSE(request->mockup.own_links_folder);
    EXPECT_TRUE(request->mockup.no_cover_art);
}

// A choice that cannot be saved still holds for this window, and the output says why.
TEST_F(Commands, AChoiceThatCannotBeSavedIsSaid) {
    testsupport::write_file(disk.root() + "/.config/sablewick-mockup", "a file where the folder should be");
    QTest::mouseClick(part<QCheckBox>(root, "leave_out_cover_art_box"), Qt::LeftButton);
    EXPECT_EQ(log_lines(), QStringList{"⚠ cannot save to ~/.config/sablewick-mockup/config.json: File exists"});
    app->_set_nml(write_history(STAMPED, {"A - One.mp3"}));
    press_generate();
    ASSERT_TRUE(last_started<GenerateRequest>());
    EXPECT_TRUE(last_started<GenerateRequest>()->mockup.no_cover_art);
}

TEST_F(Commands, GenerateRefusals) {
    app->_log("earlier line");
    click("gen_btn");
    const QString gone = write_history(STAMPED, {"A - One.mp3"});
    app->_set_nml(gone);
    QFile::remove(gone);
    click("gen_btn");
    app->_set_nml(write_history("set.nml", {"A - One.mp3"}));
    method_panel(root)->method.set(NameMethod::txt_custom);
    click("gen_btn");
    EXPECT_EQ(log_lines(), (QStringList{"earlier line", "no nml file selected.", "loaded: " + STAMPED,
                                        "no nml file selected.", "loaded: set.nml", "no custom txt file selected."}));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(app->running);
}

// A date that no calendar has is refused before anything is asked or started, as typed
// into the fields and sent with the generate button.
TEST_F(Commands, AnImpossibleDateRefusesGenerateNamingTheField) {
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    write_mockup_in_history_dir(MOCKUP);  // a question would come next
    app->_set_nml(history);
    root->show();
    const struct {
        const char *year, *month, *day, *line;
    } cases[] = {
        {"2019", "13", "18", "invalid date: month \"13\" is not 1 to 12."},
        {"2019", "06", "31", "invalid date: day \"31\" is not 1 to 30 in 2019-06."},
        {"2023", "02", "29", "invalid date: day \"29\" is not 1 to 28 in 2023-02."},
        {"20190", "06", "18", "invalid date: year \"20190\" is not four digits."},
        {"2019", "06", "", "invalid date: day \"\" is not 1 to 30 in 2019-06."},  // half a date
    };
    for (const auto& c : cases) {
        const std::pair<const char*, const char*> fields[] = {{"fake_year", c.year}, {"fake_month", c.month}, {"fake_day", c.day}};
        for (const auto& [name, typed] : fields) {
            auto* field = part<QLineEdit>(root, name);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, typed);
        }
        QTest::mouseClick(button(root, "gen_btn"), Qt::LeftButton);
        EXPECT_EQ(log_lines().last(), c.line);
        EXPECT_EQ(log_text(root)->document()->lastBlock().previous().begin().fragment().charFormat().foreground().color().name(),
                  WARN.toLower());
    }
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(app->running);
}

TEST_F(Commands, OldMockupThatCannotBeDeletedStopsTheGeneration) {
    if (geteuid() == 0) GTEST_SKIP() << "root may delete anything";
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    const QString mockup = write_mockup_in_history_dir(MOCKUP);
    app->_set_nml(history);
    const auto locked = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(history_dir(), locked));
    answer = Answer::Yes;
    press_generate();
    ASSERT_EQ(started.size(), 2u);
    run_started_job();
    QFile::setPermissions(history_dir(), locked | QFile::WriteOwner);

    EXPECT_FALSE(app->running);
    EXPECT_TRUE(button(root, "gen_btn")->isEnabled());
    EXPECT_TRUE(QFile::exists(mockup));
    EXPECT_EQ(QDir(history_dir()).entryList({"mockup_*"}, QDir::Files, QDir::Name),
              (QStringList{QFileInfo(sidecar_path_for(mockup)).fileName(), MOCKUP}));
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "cleaning up the earlier mockups of this history first…");
    EXPECT_EQ(lines[5], "no symlinks to remove.");
    EXPECT_EQ(lines[6], "removing 2 mockup file(s)...");
    EXPECT_EQ(lines[7], "⚠ cannot delete " + mockup + ": Permission denied — nothing generated.");
    // With their tags: a section (bold, plain colour), a result, then the warning.
    const auto format_of = [this](const QString& text) { return log_text(root)->document()->find(text).charFormat(); };
    EXPECT_TRUE(format_of(lines[0]).font().bold());
    EXPECT_EQ(format_of(lines[0]).foreground().color().name(), TEXT.toLower());
    EXPECT_EQ(format_of(lines[5]).foreground().color().name(), GREEN.toLower());
    EXPECT_EQ(format_of(lines[7]).foreground().color().name(), WARN.toLower());
}

// The clean-up's question names the mockups that go (the first five), counts their links and
// the user's links that stay; No leaves a line; Yes removes exactly that.
TEST_F(Commands, CleanupQuestionNamesWhatGoesAndWhatStays) {
    const QString history = write_history(STAMPED, {"A - One.mp3", "B - Two.mp3"});
    make_mockup(history, {"Fake - One", "Fake - Two"});
    for (int i = 1; i <= 6; ++i) write_mockup_in_history_dir(QStringLiteral("mockup_older_%1.nml").arg(i));
    add_users_link();
    app->_set_nml(history);

    answer = Answer::No;
    press_cleanup();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "deep scan cleanup");
    EXPECT_EQ(asked[0].text, "folder: " + history_dir() + "\n\n"
                             "7 mockup(s) go, with the files written beside them:\n"
                             "  mockup_history_2024y05m17d_22h10m03s.nml\n"
                             "  mockup_older_1.nml\n  mockup_older_2.nml\n  mockup_older_3.nml\n  mockup_older_4.nml\n"
                             "  … and 2 more\n"
                             "2 link(s) they made go\n"
                             "1 link(s) of yours in those music folders stay\n\n"
                             "continue?");
    EXPECT_EQ(asked[0].answers, (QList<Answer>{Answer::Yes, Answer::No}));
    EXPECT_EQ(log_lines().last(), CANCELLED);
    EXPECT_EQ(last_line_colour().name(), TEXT.toLower());
    EXPECT_EQ(cleanups_started(), 0u);
    EXPECT_FALSE(app->running);

    answer = Answer::Yes;
    press_cleanup();
    ASSERT_TRUE(last_started<CleanupRequest>());
    run_started_job();
    EXPECT_TRUE(log_lines().contains("done — 2 symlink(s) removed, 15 file(s) deleted.")) << log().toStdString();
    EXPECT_FALSE(is_link(music("Fake - One.mp3")) || is_link(music("Fake - Two.mp3")));
    EXPECT_TRUE(users_link_kept());
    EXPECT_EQ(QDir(history_dir()).entryList(QDir::Files), QStringList{STAMPED});

    press_cleanup();
    EXPECT_EQ(log_lines().last(), "nothing to clean up.");
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(Commands, CleanupFolderChoiceAndStart) {
    app->_log("earlier line");
    click("clean_btn");
    EXPECT_EQ(log_lines(), (QStringList{"earlier line", "could not locate Traktor History folder.",
                                        "open an NML file first to set the directory."}));

    QTemporaryDir empty;
    app->history_folder = empty.path();
    click("clean_btn");
    // The scan runs on the worker; meanwhile the commands wait and the pane says why.
    ASSERT_TRUE(last_started<CleanupScanRequest>());
    EXPECT_EQ(last_started<CleanupScanRequest>()->history_folder, empty.path());
    EXPECT_TRUE(app->running);
    EXPECT_FALSE(button(root, "clean_btn")->isEnabled());
    EXPECT_EQ(log_lines().last(), "scanning the music folders…");
    run_started_job();
    EXPECT_FALSE(app->running);
    EXPECT_EQ(log_lines().last(), "nothing to clean up.");
    EXPECT_TRUE(asked.isEmpty());

    // A loaded history's folder comes first; once the file is gone, the Traktor folder again.
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    write_mockup_in_history_dir(MOCKUP);
    app->_set_nml(history);
    answer = Answer::Yes;
    press_cleanup();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.startsWith("folder: " + history_dir() + "\n\n"));
    const auto* request = last_started<CleanupRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->history_folder, history_dir());
    EXPECT_TRUE(log_text(root)->toPlainText().isEmpty());
    EXPECT_TRUE(app->running);
    finish_job();

    QFile::remove(history);
    press_cleanup();
    EXPECT_EQ(log_lines().last(), "nothing to clean up.");
    EXPECT_EQ(cleanups_started(), 1u);
}

// A scan held back, as by a volume that is slow to answer: the window goes on answering and
// asks only when the worker's counts arrive.
TEST_F(Commands, TheWindowAnswersWhileTheCleanupScanIsHeldBack) {
    const QString history = write_history(STAMPED, {"A - One.mp3", "B - Two.mp3"});
    ASSERT_TRUE(QFile::link(music("A - One.mp3"), music("Fake - One.mp3")));
    write_in_history_dir(SIDECAR);
    app->_set_nml(history);
    std::promise<void> release;
    std::thread worker;
    app->_start_job = [&](JobRequest request) {
        worker = std::thread([request = std::move(request), channel = app->_channel, held = release.get_future()]() mutable {
            held.wait();
            run_request(request, *channel);
        });
    };
    answer = Answer::No;
    preview_gives({"Earlier - Name"});

    click("clean_btn");
    bool timer_fired = false;
    QTimer::singleShot(0, [&] { timer_fired = true; });
    EXPECT_TRUE(testsupport::waited_for("a turn of the event loop", [&] { return timer_fired; }));
    type_name(root, 0, "typed while scanning");
    EXPECT_EQ(table_names(root), "typed while scanning");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(app->running);
    for (const char* name : {"preview_btn", "gen_btn", "clean_btn"}) EXPECT_FALSE(button(root, name)->isEnabled()) << name;
    EXPECT_EQ(log_lines().last(), "scanning the music folders…");

    release.set_value();
    EXPECT_TRUE(testsupport::waited_for("the clean-up's question", [&] { return !asked.isEmpty(); }));
    worker.join();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "folder: " + history_dir() +
                                 "\n\n1 mockup(s) go, with the files written beside them:\n  " + SIDECAR +
                                 "\n0 link(s) they made go\n0 link(s) of yours in those music folders stay\n\ncontinue?");
    EXPECT_FALSE(app->running);
    EXPECT_TRUE(button(root, "clean_btn")->isEnabled());
    EXPECT_TRUE(is_link(music("Fake - One.mp3")));
}

TEST_F(Commands, OpenMockupButtonTakesTheLatestStamp) {
    const DesktopSeam saved_desktop = desktop_seam();
    QStringList opened;
    desktop_seam().launch = [](const QString&, const QStringList&, std::function<void(const Launched&)> done) {
        done(Launched{false, "cannot start"});
    };
    desktop_seam().open_url = [&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    };

    const QString newer = write_in_history_dir("mockup_history_2024y05m17d_22h10m03s.nml");
    write_in_history_dir("mockup_history_2023y12m31d_23h59m59s.nml");
    app->_set_nml(write_history(STAMPED, {"A - One.mp3"}));
    EXPECT_EQ(mockup_row(root)->findChildren<RoundedButton*>().size(), 2);  // the folder's mockups, at once
    for (int round = 0; round < 2; ++round) {
        app->done_q.put(JobResult{MockupWritten{newer}});
        app->_poll_queue();
    }
    const QList<RoundedButton*> buttons = mockup_row(root)->findChildren<RoundedButton*>();
    ASSERT_EQ(buttons.size(), 2);  // open, and show in folder
    EXPECT_EQ(buttons[0]->size(), QSize(252, 34));
    EXPECT_EQ(QColor(buttons[0]->grab().toImage().pixel(4, 17)).name(), ACCENT.toLower());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{newer});
    // Nothing to open it with: the window says so.
    desktop_seam().open_url = [](const QUrl&) { return false; };
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(log_lines().last(), "Sablewick is not installed (or could not start): no program opens " + newer + ".");
    EXPECT_EQ(log_text(root)->document()->lastBlock().previous().begin().fragment().charFormat().foreground().color().name(),
              WARN.toLower());

    // A clean-up that left the mockups keeps the row; a generation in a folder without
    // mockups empties it.
    app->done_q.put(JobResult{CleanupDone{}});
    app->_poll_queue();
    EXPECT_EQ(mockup_row(root)->findChildren<RoundedButton*>().size(), 2);
    QTemporaryDir elsewhere;
    testsupport::write_file(elsewhere.filePath("set.nml"), testsupport::history_of_files({"A - One.mp3"}).bytes());
    app->_set_nml(elsewhere.filePath("set.nml"));
    app->done_q.put(JobResult{MockupWritten{elsewhere.filePath("mockup_set.nml")}});
    app->_poll_queue();
    EXPECT_TRUE(mockup_row(root)->findChildren<RoundedButton*>().isEmpty());
    desktop_seam() = saved_desktop;
}

// Names and the open-mockup row always belong to the history on show.
TEST_F(Commands, AnotherHistoryClearsTheNamesAndShowsItsOwnMockups) {
    const QString cleared = "names cleared: they were made for another history.";
    const QString first = write_history(STAMPED, {"A - One.mp3", "B - Two.mp3"});
    const QString mockup = write_mockup_in_history_dir(MOCKUP);
    QTemporaryDir elsewhere;
    const QString second = elsewhere.filePath("history_2023y01m02d_20h00m00s.nml");
    ASSERT_TRUE(QFile::copy(first, second));
    const auto row_buttons = [this] { return mockup_row(root)->findChildren<RoundedButton*>().size(); };
    const auto preview_names = [this](const QStringList& names) {
        click("preview_btn");
        app->done_q.put(JobResult{PreviewNames{names, {}}});
        app->_poll_queue();
    };

    app->_set_nml(first);
    EXPECT_EQ(row_buttons(), 2);
    preview_names({"Fake - One", "Fake - Two"});
    EXPECT_EQ(table_names(root), "Fake - One\nFake - Two");

    app->_set_nml(first);  // the same history again keeps its names
    EXPECT_EQ(table_names(root), "Fake - One\nFake - Two");
    EXPECT_FALSE(log_lines().contains(cleared));

    app->_set_nml(second);
    EXPECT_TRUE(table_names(root).isEmpty());
    EXPECT_FALSE(name_editor(root)->isVisibleTo(root));
    EXPECT_EQ(log_lines().mid(log_lines().size() - 2), (QStringList{"loaded: history_2023y01m02d_20h00m00s.nml", cleared}));
    EXPECT_EQ(row_buttons(), 0);
    click("gen_btn");
    ASSERT_TRUE(last_started<GenerateRequest>());
    EXPECT_FALSE(last_started<GenerateRequest>()->edited_names.has_value());
    finish_job();

    // Names that arrive after their history was swapped are not shown either.
    app->_set_nml(first);
    click("preview_btn");
    app->_set_nml(second);
    app->done_q.put(JobResult{PreviewNames{{"Late - Name"}, {}}});
    app->_poll_queue();
    EXPECT_TRUE(table_names(root).isEmpty());
    EXPECT_EQ(log_lines().last(), cleared);

    // A clean-up that removed the last mockup hides the row.
    app->_set_nml(first);
    EXPECT_EQ(row_buttons(), 2);
    answer = Answer::Yes;
    click("clean_btn");
    run_started_job();  // the scan, then the question
    ASSERT_TRUE(last_started<CleanupRequest>());
    run_started_job();
    EXPECT_FALSE(QFileInfo::exists(mockup));
    EXPECT_EQ(row_buttons(), 0);
}

// Names edited after the preview are looked up again before anything is written: the lookup
// reads the history on a worker, and the answer asks the DJ when a name shows a real text.
TEST_F(Commands, EditedNamesThatShowARealTextAreAskedAboutFirst) {
    const QStringList files{"Leftfield - Open Up.mp3", "Bicep - Glue.mp3",      "Underworld - Born Slippy.mp3",
                            "Orbital - Halcyon.mp3",   "Moderat - Bad Kingdom.mp3", "Burial - Archangel.mp3",
                            "Caribou - Sun.mp3"};
    app->_set_nml(write_history(STAMPED, files));
    QStringList edited;
    for (const QString& file : files.first(6)) edited << QFileInfo(file).completeBaseName();
    edited << "Fresh - Name";
    preview_gives(edited);

    answer = Answer::No;
    app->_log("earlier line");
    click("gen_btn");
    // Nothing read or asked on the window thread: the check is a job of its own.
    ASSERT_TRUE(last_started<NamesCheckRequest>());
    EXPECT_EQ(last_started<NamesCheckRequest>()->names, edited);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(app->running);
    run_started_job();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "real names left");
    EXPECT_EQ(asked[0].text, "6 names still show a real artist or title:\n\n"
                             "  Leftfield - Open Up  (“Leftfield”, “Leftfield - Open Up”, “Open Up”)\n"
                             "  Bicep - Glue  (“Bicep”, “Bicep - Glue”, “Glue”)\n"
                             "  Underworld - Born Slippy  (“Underworld”, “Underworld - Born Slippy”, “Born Slippy”)\n"
                             "  Orbital - Halcyon  (“Orbital”, “Orbital - Halcyon”, “Halcyon”)\n"
                             "  Moderat - Bad Kingdom  (“Moderat”, “Moderat - Bad Kingdom”, “Bad Kingdom”)\n"
                             "  … and 1 more\n\n"
                             "Generate anyway?");
    EXPECT_EQ(asked[0].answers, (QList{Answer::Yes, Answer::No}));
    // No: nothing written, one line.
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(app->running);
    EXPECT_EQ(log_lines(), (QStringList{"earlier line", "nothing generated: edit the names that show a real artist or title."}));

    answer = Answer::Yes;
    press_generate();
    EXPECT_EQ(asked.size(), 2);
    ASSERT_TRUE(last_started<GenerateRequest>());
    EXPECT_EQ(last_started<GenerateRequest>()->edited_names, edited);
    EXPECT_TRUE(app->running);
    finish_job();

    // Names that show nothing real go straight on.
    preview_gives({"Fresh - Name", "Other - Thing"});
    press_generate();
    EXPECT_EQ(asked.size(), 2);
    ASSERT_TRUE(last_started<GenerateRequest>());
    EXPECT_EQ(last_started<GenerateRequest>()->edited_names, (QStringList{"Fresh - Name", "Other - Thing"}));
    finish_job();

    // A check that cannot read the history ends like any failed job; nothing is generated.
    preview_gives(edited);
    click("gen_btn");
    ASSERT_TRUE(last_started<NamesCheckRequest>());
    QFile::remove(history_panel(root)->nml_path.get());
    const std::size_t before = started.size();
    run_started_job();
    EXPECT_EQ(started.size(), before);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(app->running);
    EXPECT_TRUE(log_lines().last().startsWith("Error: ")) << log_lines().last().toStdString();
}

// Another history loaded while the names were being checked: the generation is dropped.
TEST_F(Commands, ACheckOutdatedByAnotherHistoryGeneratesNothing) {
    const QString first = write_history(STAMPED, {"A - One.mp3"});
    QTemporaryDir elsewhere;
    const QString second = elsewhere.filePath("set.nml");
    ASSERT_TRUE(QFile::copy(first, second));
    app->_set_nml(first);
    preview_gives({"Fake - One"});
    const auto* flow = app->findChild<GenerateFlow*>();
    ASSERT_TRUE(flow);
    click("gen_btn");
    ASSERT_TRUE(last_started<NamesCheckRequest>());
    EXPECT_EQ(flow->state(), GenerateFlow::State::checking_names);
    app->_set_nml(second);
    EXPECT_EQ(flow->state(), GenerateFlow::State::outdated);
    run_started_job();
    EXPECT_EQ(flow->state(), GenerateFlow::State::idle);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(last_started<GenerateRequest>());
    EXPECT_EQ(log_lines().last(), "nothing generated: another history was loaded meanwhile.");
}

// Lexicon rewrites its library while it runs: generating then asks first.
TEST_F(Commands, LexiconOpenAsksBeforeGenerating) {
    app->_set_nml(write_history(STAMPED, {"A - One.mp3"}));
    testsupport::lexicon_answers(true);
    answer = Answer::No;
    click("gen_btn");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "Lexicon is open");
    EXPECT_EQ(asked[0].text, "Lexicon is open — generate anyway?");
    EXPECT_EQ(asked[0].answers, (QList{Answer::Yes, Answer::No}));
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(app->running);
    EXPECT_EQ(log_lines().last(), "nothing generated: Lexicon is open.");
    EXPECT_EQ(part<QFrame>(root, "lexicon_banner")->findChild<QLabel*>()->text(),
              "⚠️  Lexicon is open — close it before generating!");

    answer = Answer::Yes;
    click("gen_btn");
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(last_started<GenerateRequest>());
}

// A date for a history whose name holds no stamp changes only the plays' dates: said as the
// generation starts, in the output it keeps.
TEST_F(Commands, ADateWithoutAStampInTheNameIsSaid) {
    const QString note = "the file name holds no history stamp: the date changes the plays' dates only.";
    app->_set_nml(write_history("set.nml", {"A - One.mp3"}));
    history_panel(root)->fake_year.set("2019");
    history_panel(root)->fake_month.set("01");
    history_panel(root)->fake_day.set("05");
    click("gen_btn");
    ASSERT_TRUE(last_started<GenerateRequest>());
    EXPECT_EQ(log_lines(), QStringList{note});
    EXPECT_EQ(log_text(root)->document()->firstBlock().begin().fragment().charFormat().foreground().color().name(),
              WARN.toLower());
    finish_job();

    // With a stamp, or without a date, nothing is said.
    app->_set_nml(write_history(STAMPED, {"A - One.mp3"}));
    click("gen_btn");
    EXPECT_TRUE(log_lines().isEmpty());
    finish_job();
    for (BoundText* field : {&history_panel(root)->fake_year, &history_panel(root)->fake_month, &history_panel(root)->fake_day})
        field->set("");
    app->_set_nml(write_history("set.nml", {"A - One.mp3"}));
    click("gen_btn");
    EXPECT_TRUE(log_lines().isEmpty());
}

// The scan for the clean-up's question counts what it has read and listed, and the cancel
// button beside the output stops it: nothing is asked or removed then.
TEST_F(Commands, TheCleanupScanCountsFoldersAndCanBeCancelled) {
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    make_mockup(history, {"Fake - One"});
    ASSERT_TRUE(is_link(music("Fake - One.mp3")));
    app->_set_nml(history);
    root->show();
    click("clean_btn");
    auto* request = std::get_if<CleanupScanRequest>(&started.back());
    ASSERT_TRUE(request);
    auto* cancel = part<RoundedButton>(root, "cancel_btn");
    EXPECT_TRUE(cancel->isVisible());

    // As the worker counts, the scanning line follows its reports.
    const JobLog job = queue_logger(app->log_q);
    request->progress.report_to(job);
    request->progress.histories_found(1);
    app->_poll_queue();
    EXPECT_EQ(log_lines().last(), "scanning the music folders…  0 of 1 mockups read");
    request->progress.history_read();
    request->progress.folders_found(0);  // a total not known yet changes nothing
    app->_poll_queue();
    EXPECT_EQ(log_lines().last(), "scanning the music folders…  1 of 1 mockups read");
    request->progress.folders_found(3);
    request->progress.folder_listed();
    app->_poll_queue();
    EXPECT_EQ(log_lines().last(), "scanning the music folders…  1 of 3 folders");
    EXPECT_TRUE(cancel->isVisible());

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(request->cancel.requested());
    run_started_job();
    EXPECT_FALSE(app->running);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(log_lines().last(), "scan cancelled — nothing cleaned up.");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(is_link(music("Fake - One.mp3")));

    // The next scan has a flag of its own and runs to its question.
    answer = Answer::No;
    press_cleanup();
    EXPECT_EQ(asked.size(), 1);
}

// The scan before "previous mockup found" is the same: its count follows the line, and a
// cancel drops the generation with nothing asked, removed or written.
TEST_F(Commands, TheScanBeforeGeneratingCountsAndCanBeCancelled) {
    const QString history = write_history(STAMPED, {"A - One.mp3"});
    make_mockup(history, {"Fake - One"});
    app->_set_nml(history);
    root->show();
    click("gen_btn");
    auto* request = std::get_if<CleanupScanRequest>(&started.back());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->history, STAMPED);
    request->progress.report_to(queue_logger(app->log_q));
    request->progress.histories_found(1);
    app->_poll_queue();
    EXPECT_EQ(log_lines().last(), "looking at the earlier mockups…  0 of 1 mockups read");

    QTest::mouseClick(part<RoundedButton>(root, "cancel_btn"), Qt::LeftButton);
    EXPECT_TRUE(request->cancel.requested());
    run_started_job();
    EXPECT_FALSE(app->running);
    EXPECT_EQ(log_lines().last(), "scan cancelled — nothing cleaned up.");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(started.size(), 1u);  // no generation follows
    EXPECT_TRUE(is_link(music("Fake - One.mp3")));
}
