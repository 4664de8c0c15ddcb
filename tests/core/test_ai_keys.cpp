// The API key store in a temporary home folder, and the one-line JSON form it writes.
#include "core/ai/api_keys.h"
#include "core/ai/ai_clients.h"
#include "core/ai/json_line.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quillory;
using testsupport::read_file;
using testsupport::ScopedEnv;
using testsupport::write_file;

namespace {

class KeyStore : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnv home_env{"HOME", QFile::encodeName(home.path())};
    ScopedEnv anthropic{"ANTHROPIC_API_KEY", nullptr};
    ScopedEnv gemini{"GEMINI_API_KEY", nullptr};
    ScopedEnv model{"ANTHROPIC_MODEL", nullptr};

    QString dir() const { return home.path() + "/.config/sablewick-mockup"; }
    QString config() const { return dir() + "/config.json"; }
    static int mode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }
};

}  // namespace

TEST(JsonLine, OneLineWithSpacedSeparatorsAndAsciiEscapes) {
    const auto value = nlohmann::ordered_json::parse(
        R"({"z": "é😀\"\\/\n\u0001\u007f", "a": [1, -2.5, 0.9, true, null, [], {}], "n": {"k": "v"}})");
    EXPECT_EQ(json_line(value),
              R"({"z": "\u00e9\ud83d\ude00\"\\/\n\u0001\u007f", "a": [1, -2.5, 0.9, true, null, [], {}], "n": {"k": "v"}})");
    EXPECT_EQ(json_line(nlohmann::ordered_json::object()), "{}");
}

TEST_F(KeyStore, CacheDirFollowsHome) {
    EXPECT_EQ(cache_dir(), dir());
    QTemporaryDir other;
    ScopedEnv moved("HOME", QFile::encodeName(other.path()));
    EXPECT_EQ(cache_dir(), other.path() + "/.config/sablewick-mockup");
}

TEST_F(KeyStore, FirstSaveCreatesPrivateFolderAndFile) {
    EXPECT_TRUE(save_api_key("ANTHROPIC_API_KEY", "  sk-ant-1 \n").ok());
    EXPECT_EQ(mode(dir()), 0700);
    EXPECT_EQ(mode(config()), 0600);
    EXPECT_EQ(read_file(config()), R"({"ANTHROPIC_API_KEY": "sk-ant-1"})");
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "sk-ant-1");
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"config.json"}));
}

TEST_F(KeyStore, KeepsMembersInOrderReadAndAddsNewOnesLast) {
    write_file(config(), "{\n  \"zeta\": [1, {\"x\": null}],\n  \"ANTHROPIC_API_KEY\": \"old\",\n  \"név\": \"é\"\n}\n");
    save_api_key("ANTHROPIC_API_KEY", "new");
    EXPECT_EQ(read_file(config()), R"({"zeta": [1, {"x": null}], "ANTHROPIC_API_KEY": "new", "n\u00e9v": "\u00e9"})");
    save_api_key("GEMINI_API_KEY", "gem");
    EXPECT_EQ(read_file(config()),
              R"({"zeta": [1, {"x": null}], "ANTHROPIC_API_KEY": "new", "n\u00e9v": "\u00e9", "GEMINI_API_KEY": "gem"})");
}

TEST_F(KeyStore, ReplacesAReadableFileByAPrivateOne) {
    write_file(config(), R"({"ANTHROPIC_API_KEY": "a"})");
    ASSERT_TRUE(QFile::setPermissions(config(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    save_api_key("GEMINI_API_KEY", "g");
    EXPECT_EQ(mode(config()), 0600);
    EXPECT_EQ(read_file(config()), R"({"ANTHROPIC_API_KEY": "a", "GEMINI_API_KEY": "g"})");
}

TEST_F(KeyStore, InvalidFileIsReplacedButAnArrayIsLeftAlone) {
    write_file(config(), "{not json");
    save_api_key("GEMINI_API_KEY", "g");
    EXPECT_EQ(read_file(config()), R"({"GEMINI_API_KEY": "g"})");

    write_file(config(), "[\"keep\", \"me\"]\n");
    save_api_key("GEMINI_API_KEY", "g2");
    EXPECT_EQ(read_file(config()), "[\"keep\", \"me\"]\n");
    EXPECT_EQ(get_api_key("GEMINI_API_KEY"), "");
}

TEST_F(KeyStore, EmptyValueIsStoredAsEmptyText) {
    save_api_key("ANTHROPIC_API_KEY", "sk");
    save_api_key("ANTHROPIC_API_KEY", "   ");
    EXPECT_EQ(read_file(config()), R"({"ANTHROPIC_API_KEY": ""})");
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "");
}

TEST_F(KeyStore, EnvironmentFirstTrimmedThenFile) {
    write_file(config(), R"({"ANTHROPIC_API_KEY": "  from-file  ", "GEMINI_API_KEY": 42})");
    {
        ScopedEnv blank("ANTHROPIC_API_KEY", "  \t ");
        EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "from-file");
    }
    {
        ScopedEnv padded("ANTHROPIC_API_KEY", "  from-env \n");
        EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "from-env");
    }
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "from-file");
    EXPECT_EQ(get_api_key("GEMINI_API_KEY"), "");  // not a text
    EXPECT_EQ(get_api_key("OTHER_KEY"), "");
}

TEST_F(KeyStore, UnreadableConfigGivesNoKey) {
    const QList<QByteArray> contents = {"", "{\"ANTHROPIC_API_KEY\": \"a\"} trailing", "{\"ANTHROPIC_API_KEY\": \"\xff\xfe\"}",
                                        "\"ANTHROPIC_API_KEY\"", "[{\"ANTHROPIC_API_KEY\": \"a\"}]"};
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "");  // no folder yet
    for (const QByteArray& content : contents) {
        write_file(config(), content);
        EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "") << content.toStdString();
    }
    QFile::remove(config());
    QDir().mkpath(config());  // a folder where the file should be
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "");
    EXPECT_EQ(save_api_key("ANTHROPIC_API_KEY", "x").reason(), "Is a directory");  // a folder is not replaced
    EXPECT_TRUE(QFileInfo(config()).isDir());
}

TEST_F(KeyStore, SaveIntoABlockedFolderChangesNothingAndSaysWhy) {
    write_file(home.path() + "/.config/sablewick-mockup", "a file, not a folder");
    EXPECT_EQ(save_api_key("ANTHROPIC_API_KEY", "x").reason(), "File exists");
    EXPECT_EQ(read_file(dir()), "a file, not a folder");
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "");
}

TEST_F(KeyStore, SettingComesFromEnvironmentThenFileThenFallback) {
    EXPECT_EQ(get_setting("ANTHROPIC_MODEL", "claude-sonnet-5"), "claude-sonnet-5");
    write_file(config(), R"({"ANTHROPIC_MODEL": "claude-from-file"})");
    EXPECT_EQ(get_setting("ANTHROPIC_MODEL", "claude-sonnet-5"), "claude-from-file");
    ScopedEnv env("ANTHROPIC_MODEL", " claude-from-env ");
    EXPECT_EQ(get_setting("ANTHROPIC_MODEL", "claude-sonnet-5"), "claude-from-env");
}

// The window's yes/no choices: JSON booleans beside the keys. A file written before they
// existed, or holding them as anything but a boolean, gives false; saving either kind of
// member keeps the other.
TEST_F(KeyStore, ChoicesAreBooleansBesideTheKeys) {
    EXPECT_FALSE(get_flag("own_links_folder"));  // no folder yet
    write_file(config(), R"({"ANTHROPIC_API_KEY": "sk-1"})");
    EXPECT_FALSE(get_flag("own_links_folder"));

    EXPECT_TRUE(save_flag("own_links_folder", true).ok());
    EXPECT_TRUE(save_api_key("GEMINI_API_KEY", "g").ok());
    EXPECT_TRUE(save_flag("leave_out_cover_art", false).ok());
    EXPECT_EQ(read_file(config()),
              R"({"ANTHROPIC_API_KEY": "sk-1", "own_links_folder": true, "GEMINI_API_KEY": "g", "leave_out_cover_art": false})");
    EXPECT_TRUE(get_flag("own_links_folder"));
    EXPECT_FALSE(get_flag("leave_out_cover_art"));
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "sk-1");
    EXPECT_EQ(mode(config()), 0600);

    for (const char* not_a_boolean : {R"("true")", "1", "[true]", "null"}) {
        write_file(config(), QByteArray(R"({"own_links_folder": )") + not_a_boolean + "}");
        EXPECT_FALSE(get_flag("own_links_folder")) << not_a_boolean;
    }
    ScopedEnv from_env("own_links_folder", "true");  // the environment holds keys, not choices
    EXPECT_FALSE(get_flag("own_links_folder"));
}

// A reader running beside the writer meets either the old or the new file, never a
// half-written or missing one.
TEST_F(KeyStore, ConcurrentReadersNeverSeeAHalfWrittenFile) {
    const QString padding(4000, 'p');
    save_api_key("PADDING", padding);
    save_api_key("ANTHROPIC_API_KEY", "key-0");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            const QString key = get_api_key("ANTHROPIC_API_KEY");
            if (key != "key-0" && key != "key-1") ++bad;
        }
    });
    for (int i = 0; i < 300; ++i) save_api_key("ANTHROPIC_API_KEY", i % 2 ? "key-0" : "key-1");
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"config.json"}));
}

// A broken file nested a hundred thousand levels deep: saving keeps the keys and every
// member of a sane depth, drops the member nested too deep, and does not crash.
TEST_F(KeyStore, SavingIntoADeeplyNestedFileKeepsTheKeys) {
    const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    const QByteArray deep_objects = QByteArray("{\"a\": ").repeated(100000) + "1" + QByteArray(100000, '}');
    write_file(config(), "{\"ANTHROPIC_API_KEY\": \"sk-1\", \"deep\": " + nested(100000) + ", \"kept\": " + nested(512) +
                             ", \"just_too_deep\": " + nested(513) + ", \"deep_objects\": " + deep_objects +
                             ", \"GEMINI_MODEL\": \"g\"}");
    EXPECT_EQ(get_api_key("GEMINI_MODEL"), "g");
    save_api_key("GEMINI_API_KEY", "k");
    EXPECT_EQ(read_file(config()),
              "{\"ANTHROPIC_API_KEY\": \"sk-1\", \"kept\": " + nested(512) + ", \"GEMINI_MODEL\": \"g\", \"GEMINI_API_KEY\": \"k\"}");
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "sk-1");
}

// A config.json kept as a link (into a dotfiles folder) stays that link; the file it
// leads to gets the new content, privately, from a temporary file beside it.
TEST_F(KeyStore, ConfigKeptAsALinkIsSavedThroughTheLink) {
    const QString dotfiles = home.path() + "/dotfiles";
    struct Case {
        const char* what;
        QString link_text, target;  // the link's own text and the file it finally leads to
        QString middle_link;        // a link in between, when not empty
    };
    const QList<Case> cases = {
        {"relative", "../../dotfiles/quillory.json", dotfiles + "/quillory.json", {}},
        {"absolute", dotfiles + "/quillory.json", dotfiles + "/quillory.json", {}},
        {"chain", dotfiles + "/current.json", dotfiles + "/quillory.json", dotfiles + "/current.json"},
        {"dangling", dotfiles + "/new.json", dotfiles + "/new.json", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dotfiles).removeRecursively();
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        QDir().mkpath(dotfiles);
        const bool existed = QString(c.what) != "dangling";
        if (existed) {
            write_file(c.target, R"({"ANTHROPIC_API_KEY": "sk-1"})");
            ASSERT_TRUE(QFile::setPermissions(c.target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        }
        if (!c.middle_link.isEmpty()) {
            ASSERT_EQ(::symlink("quillory.json", QFile::encodeName(c.middle_link).constData()), 0);
        }
        ASSERT_EQ(::symlink(QFile::encodeName(c.link_text).constData(), QFile::encodeName(config()).constData()), 0);

        save_api_key("GEMINI_API_KEY", "g-1");

        EXPECT_TRUE(QFileInfo(config()).isSymLink());
        char text[4096] = {};
        EXPECT_EQ(QString::fromUtf8(text, ::readlink(QFile::encodeName(config()).constData(), text, sizeof text - 1)),
                  c.link_text);
        if (!c.middle_link.isEmpty()) { EXPECT_TRUE(QFileInfo(c.middle_link).isSymLink()); }
        EXPECT_FALSE(QFileInfo(c.target).isSymLink());
        EXPECT_EQ(read_file(c.target), existed ? R"({"ANTHROPIC_API_KEY": "sk-1", "GEMINI_API_KEY": "g-1"})"
                                               : R"({"GEMINI_API_KEY": "g-1"})");
        EXPECT_EQ(mode(c.target), 0600);
        EXPECT_EQ(get_api_key("GEMINI_API_KEY"), "g-1");
        EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList({"config.json"}));
        const QStringList expected_dotfiles =
            c.middle_link.isEmpty() ? QStringList{QFileInfo(c.target).fileName()} : QStringList{"current.json", "quillory.json"};
        EXPECT_EQ(QDir(dotfiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
                  expected_dotfiles);
    }
}

// A settings file that is no regular file, too large or broken gives no key and one line
// that says what is wrong with it, without blocking on a pipe or reading a device; the
// environment's keys still count.
TEST_F(KeyStore, ASettingsFileThatCannotServeSaysWhy) {
    ASSERT_TRUE(QDir().mkpath(dir()));
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString problem;
    } cases[] = {
        {"named pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         " is not a regular file"},
        {"link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, " is not a regular file"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, " is not a regular file"},
        {"too large",
         [](const QString& p) {
             write_file(p, "{\"ANTHROPIC_API_KEY\": \"a\", \"pad\": \"" + QByteArray(1024 * 1024, 'x') + "\"}");
         },
         " is larger than 1 MiB"},
        {"broken JSON", [](const QString& p) { write_file(p, "{\n  \"ANTHROPIC_API_KEY\": \"a\",\n  oops\n}"); },
         " is not valid JSON: line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(config());
        EXPECT_EQ(config_file_problem(), config() + c.problem);
        EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "");
        {
            ScopedEnv key("ANTHROPIC_API_KEY", "from-env");
            EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "from-env");
        }
        if (QFileInfo(config()).isDir() && !QFileInfo(config()).isSymLink()) QDir(config()).removeRecursively();
        else QFile::remove(config());
    }
    write_file(config(), "{\"ANTHROPIC_API_KEY\": \"a\"}");
    EXPECT_EQ(config_file_problem(), "");
    EXPECT_EQ(get_api_key("ANTHROPIC_API_KEY"), "a");
}

// A key that is missing because the file cannot serve sends the user to the file, not to the
// environment alone; nothing is asked of the service.
TEST_F(KeyStore, AMissingKeyNamesWhatIsWrongWithTheFile) {
    ASSERT_TRUE(QDir().mkpath(config()));
    try {
        ask_for_names(AiService::claude, {"A - B"}, LogFn{});
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "ANTHROPIC_API_KEY not set — " + config() + " is not a regular file");
    }
}
