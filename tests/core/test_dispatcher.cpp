#include "core/names/name_dispatcher.h"

#include "core/failure.h"
#include "core/names/remixers.h"
#include "core/names/swap_names.h"
#include "core/support/random_source.h"
#include "core/support/resource_folder.h"
#include "core/text/text.h"

#include "ai_imitation.h"
#include "core/ai/ai_clients.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace quillory;
using testsupport::ScopedEnv;
using testsupport::write_file;

namespace {

struct Outcome {
    std::vector<std::string> lines;  // "tag|message"
    std::optional<QStringList> names;
};

// The stock of a run over these names: the built-in list unless a test gives its own.
NameStock stock_for(const QStringList& raw, const QStringList& clean, const std::optional<QStringList>& list = {}) {
    return NameStock(list.value_or(builtin_name_list()), text::RealTextFinder({.others = raw + clean}));
}

Outcome generate(const QString& method, const QStringList& raw, const QStringList& clean, bool cross = false,
             bool scramble = false, const QString& custom_txt = {}, const std::optional<QStringList>& list = {}) {
    Outcome run;
    const LogFn log = [&](const QString& message, LogTag tag) {
        run.lines.push_back(jobtest::line(log_tag_text(tag), message));
    };
    NameStock stock = stock_for(raw, clean, list);
    run.names = _generate_names({*parse_name_method(method), custom_txt, cross, scramble}, raw, clean, log, stock);
    return run;
}

// The built-in list as shipped beside the program.
QStringList shipped() {
    const QStringList names = read_name_list(resource_path("mockup-fake-names.txt"));
    EXPECT_GE(names.size(), 150);
    return names;
}

const QStringList RAW = {"01. Queen - Bohemian Rhapsody (Remastered 2011)", "Someone Else - Song",
                         "Other Act - Tune"};
const QStringList CLEAN = {"Queen - Bohemian Rhapsody", "Someone Else - Song", "Other Act - Tune"};

TEST(Dispatcher, AiWithoutKeyFallsBackToSwapRulesOnCleanNames) {
    QTemporaryDir home;
    ScopedEnv home_env("HOME", QFile::encodeName(home.path()));
    ScopedEnv anthropic("ANTHROPIC_API_KEY", nullptr);
    ScopedEnv gemini("GEMINI_API_KEY", nullptr);
    // Untouched names take the built-in list's names, never their own with a mark.
    const QStringList swapped = {"Kings - Bohemian Tragedy", shipped()[0], shipped()[1]};
    for (const auto& [method, service, key] : {std::tuple{"claude", "Claude", "ANTHROPIC_API_KEY"},
                                               std::tuple{"gemini", "Gemini", "GEMINI_API_KEY"}}) {
        SCOPED_TRACE(method);
        const Outcome run = generate(method, RAW, CLEAN);
        EXPECT_EQ(run.lines, (std::vector<std::string>{
                                 QStringLiteral("normal|asking %1 for fake names...").arg(service).toStdString(),
                                 QStringLiteral("warn|%1 failed: %2 not set — falling back to auto.")
                                     .arg(service, key)
                                     .toStdString()}));
        EXPECT_EQ(run.names, swapped);
    }
}

// A numbered answer of these names, numbered from 1 in order.
QByteArray numbered(const char* names) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int n = 0;
    for (const auto& name : nlohmann::ordered_json::parse(names)) list.push_back({{"n", ++n}, {"name", name}});
    return QByteArray::fromStdString(nlohmann::ordered_json{{"names", list}}.dump());
}

// Both services on 127.0.0.1, plain HTTP, streaming the same answer to every request.
// It lives on the test's thread: the client's wait for the answer runs its events.
class FakeServices : public QTcpServer {
public:
    QByteArray names_json;  // the text the "model" answers
    int status = 200;

    FakeServices() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) serve(s);
        });
    }
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(serverPort()); }

private:
    void serve(QTcpSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            const qsizetype head_end = request->indexOf("\r\n\r\n");
            if (head_end < 0) return;
            qsizetype length = 0;
            for (const QByteArray& header : request->left(head_end).split('\n'))
                if (header.toLower().startsWith("content-length:")) length = header.mid(15).trimmed().toLongLong();
            if (request->size() < head_end + 4 + length) return;
            const std::string text = QString::fromUtf8(names_json).toStdString();
            const QByteArray body =
                request->startsWith("POST /v1/messages")
                    ? testsupport::claude_events({{"content", {{{"type", "text"}, {"text", text}}}}}).join()
                    : testsupport::gemini_events(
                          {{{"candidates", {{{"content", {{"parts", {{{"text", text}}}}}}, {"finishReason", "STOP"}}}}}})
                          .join();
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Canned\r\nContent-Type: text/event-stream\r\n"
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
};

// Both services pointed at the fake ones, with keys, and an empty home folder.
struct ServiceEnv {
    explicit ServiceEnv(const FakeServices& services)
        : home_env("HOME", QFile::encodeName(home.path())),
          anthropic_url("QUILLORY_ANTHROPIC_URL", services.url()),
          gemini_url("QUILLORY_GEMINI_URL", services.url()) {}
    QTemporaryDir home;
    ScopedEnv home_env;
    ScopedEnv anthropic_key{"ANTHROPIC_API_KEY", "test-key"};
    ScopedEnv gemini_key{"GEMINI_API_KEY", "test-key"};
    ScopedEnv anthropic_url;
    ScopedEnv gemini_url;
};

// What the dispatcher itself adds to an AI answer: Claude's double names are cut, a name
// for no asked track is dropped, and a failure or a track without a name falls back.
TEST(Dispatcher, AiAnswersAreRepairedOrReplaced) {
    set_retry_pause_for_tests(0);
    FakeServices services;
    ASSERT_TRUE(services.isListening());
    const ServiceEnv env(services);
    const QStringList raw = {"Queen - Bohemian Rhapsody", "Daft Punk - Around The World"};

    services.names_json = numbered(R"(["Kings - Bohemian Tragedy - Kings - Magic Sorcery", "Deft Pank - Round The Block", "Extra - Name"])");
    const Outcome claude = generate("claude", raw, raw);
    EXPECT_EQ(claude.lines, (std::vector<std::string>{"normal|asking Claude for fake names..."}));
    EXPECT_EQ(claude.names, (QStringList{"Kings - Magic Sorcery", "Deft Pank - Round The Block"}));
    const Outcome gemini = generate("gemini", raw, raw);
    EXPECT_EQ(gemini.lines, (std::vector<std::string>{"normal|asking Gemini for fake names..."}));
    EXPECT_EQ(gemini.names,
              (QStringList{"Kings - Bohemian Tragedy - Kings - Magic Sorcery", "Deft Pank - Round The Block"}));

    // A number too large for a double is the same failure as any other text that is not JSON.
    services.names_json = R"({"names": [{"n": 1, "name": "A - B"}, {"n": 1e400, "name": "C - D"}]})";
    const Outcome overflow = generate("claude", raw, raw);
    EXPECT_EQ(overflow.lines,
              (std::vector<std::string>{"normal|asking Claude for fake names...",
                                        "warn|Claude failed: the answer is not valid JSON: number overflow parsing "
                                        "'1e400' — falling back to auto."}));

    const QStringList fallback = {"Kings - Bohemian Tragedy", shipped()[0]};
    struct Case { QByteArray answer; int status; std::string line; };
    for (const Case& c : {Case{R"({"names": []})", 200,
                               "warn|2 of 2 names missing from Claude's answer — swap-rule names for tracks 1, 2."},
                          Case{R"(["A - B"])", 200, "warn|Claude failed: the answer is not a JSON object of numbered names — falling back to auto."},
                          Case{numbered(R"(["A - B"])"), 500, "warn|Claude failed: HTTP 500 Canned — falling back to auto."}}) {
        SCOPED_TRACE(c.answer.toStdString() + " " + std::to_string(c.status));
        services.names_json = c.answer;
        services.status = c.status;
        const Outcome run = generate("claude", raw, raw);
        EXPECT_EQ(run.lines.back(), c.line);
        EXPECT_EQ(run.names, fallback);
    }
    set_retry_pause_for_tests(-1);
}

// The editor and the command line list names one per line: whatever a method gives,
// every name leaves on one line, and a blank one becomes its track's swap-rule name.
TEST(Dispatcher, EveryNameLeavesOnOneLine) {
    FakeServices services;
    ASSERT_TRUE(services.isListening());
    const ServiceEnv env(services);
    const QStringList raw = RAW + QStringList{"Air - Sexy Boy"};
    const QStringList clean = CLEAN + QStringList{"Air - Sexy Boy"};
    services.names_json = numbered(R"(["Broken\nLine - Two", "   ", "Tab\tName \r\n - \u0001X", "\u0007\u2029"])");
    const QStringList from_answer = {"Broken Line - Two", shipped()[0], "Tab Name - X", shipped()[1]};

    QTemporaryDir tmp;
    const QString list = tmp.filePath("list.txt");
    // Form feed, escape and delete are no white space, so the list keeps these lines;
    // the last one is blank past the last track, where no track needs a name.
    write_file(list, "A\fB - C\n\x1b\nLast\x01\x01 Name\n\xC2\x85\x7f\n\x1b\x1b\n");

    struct Case {
        const char* method;
        QStringList names;
    };
    for (const Case& c : {Case{"claude", from_answer}, Case{"gemini", from_answer},
                          Case{"txt_custom", {"A B - C", shipped()[0], "Last Name", shipped()[1]}}}) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(generate(c.method, raw, clean, false, false, list).names, c.names);
    }

    // Every method and both boosters, on track names that hold breaks themselves.
    const QStringList broken_raw = {"Line\nBreak - Tab\tTitle", "\r\n", "Form\u2028Feed - X\u000b\u000bY"};
    const QStringList broken_clean = {"Line\nBreak - Tab\tTitle", "", "Form\u2028Feed - X  Y"};
    for (const char* method : {"auto", "shuffle_mix", "word_scramble", "txt_custom", "claude"}) {
        for (const bool boosters : {false, true}) {
            SCOPED_TRACE(std::string(method) + (boosters ? " with boosters" : ""));
            const auto names = generate(method, broken_raw, broken_clean, boosters, boosters, list).names;
            ASSERT_TRUE(names.has_value());
            // A name list gives as many names as it holds; a blank past the tracks may
            // have been filled by the cross-track mix.
            if (std::string(method) == "txt_custom") EXPECT_GE(names->size(), 3);
            else EXPECT_EQ(names->size(), 3);
            for (const QString& name : *names) {
                EXPECT_FALSE(name.isEmpty());
                EXPECT_EQ(name, name.trimmed()) << name.toStdString();
                EXPECT_FALSE(name.contains("  ")) << name.toStdString();
                for (const QChar c : name) EXPECT_NE(c.category(), QChar::Other_Control) << name.toStdString();
                EXPECT_FALSE(name.contains(QChar(0x2028))) << name.toStdString();
            }
        }
    }
    // A blank track name still gets a name of its own.
    EXPECT_EQ(generate("auto", broken_raw, broken_clean, false, false, {}, QStringList{"A - 1", "B - 2", "C - 3"}).names,
              (QStringList{"A - 1", "B - 2", "C - 3"}));
}

TEST(Dispatcher, AutoHandsOutTheBuiltInListToUntouchedNames) {
    const Outcome with_list = generate("auto", RAW, CLEAN, false, false, {}, QStringList{"Alpha - One", "Beta - Two"});
    EXPECT_TRUE(with_list.lines.empty());
    EXPECT_EQ(with_list.names, (QStringList{"Kings - Bohemian Tragedy", "Alpha - One", "Beta - Two"}));

    // The list shipped beside the program serves by default; the program carries the same
    // list inside it, for when that file is gone.
    const Outcome by_default = generate("auto", RAW, CLEAN);
    EXPECT_EQ(by_default.names, (QStringList{"Kings - Bohemian Tragedy", shipped()[0], shipped()[1]}));
    EXPECT_EQ(builtin_name_list(), shipped());
    QFile compiled(":/mockup-fake-names.txt");
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    EXPECT_EQ(text::non_blank_lines(QString::fromUtf8(compiled.readAll())), shipped());

    // "txt_default" hands out the same list, one name each.
    EXPECT_EQ(generate("txt_default", RAW, CLEAN, false, false, {}, QStringList{"A - 1", "B - 2", "a - 1", "C - 3"}).names,
              (QStringList{"A - 1", "B - 2", "C - 3"}));
}

// Names leave as text: escapes that the history, an AI answer, a list or a remix hands on are
// decoded (the writer escapes them again where they go into an attribute).
TEST(Dispatcher, NamesLeaveWithTheirEscapesDecoded) {
    QTemporaryDir tmp;
    const QString list = tmp.filePath("escaped.txt");
    write_file(list, "Night &amp; Day - Tune\n&quot;Hi&quot; Say - Don&#39;t Stop &#x263A;\n");
    EXPECT_EQ(generate("txt_custom", {"A - B", "C - D"}, {"A - B", "C - D"}, false, false, list).names,
              (QStringList{"Night & Day - Tune", "\"Hi\" Say - Don't Stop ☺"}));
    const QStringList raw = {"&quot;Hi&quot; Say - Don&#39;t Stop", "Night &amp; Day - Tune &lt;3&gt;"};
    for (int seed = 0; seed < 20; ++seed) {
        rnd::reseed(seed);
        for (const char* method : {"word_scramble", "shuffle_mix"}) {
            const Outcome run = generate(method, raw, raw, true, true);
            for (const QString& name : run.names.value()) {
                EXPECT_FALSE(name.contains("&quot;") || name.contains("&#39;") || name.contains("&amp;") ||
                             name.contains("&lt;") || name.contains("&gt;"))
                    << method << ": " << name.toStdString();
            }
        }
    }
}

TEST(Dispatcher, NameListsAsWrittenOrNotFound) {
    QTemporaryDir tmp;
    const QString list = tmp.filePath("mine.txt");
    write_file(list, "\xEF\xBB\xBF" "First - One\n\n   \nDup - Two  \n\tDup - Two\r\nLast\r");
    const QStringList written = {QChar(0xFEFF) + QStringLiteral("First - One"), "Dup - Two", "Dup - Two", "Last"};
    EXPECT_EQ(read_name_list(list), written);

    const Outcome custom = generate("txt_custom", RAW, CLEAN, false, false, list);
    EXPECT_TRUE(custom.lines.empty());
    EXPECT_EQ(custom.names, written);  // not cut to the track count

    const QString absent = tmp.filePath("absent.txt");
    for (const auto& [custom_txt, reported] : {std::pair{absent, absent}, std::pair{QString(), QString()}}) {
        SCOPED_TRACE(custom_txt.toStdString());
        const Outcome run = generate("txt_custom", RAW, CLEAN, true, true, custom_txt);
        EXPECT_EQ(run.lines, (std::vector<std::string>{("warn|txt not found: " + reported).toStdString()}));
        EXPECT_FALSE(run.names.has_value());
    }
}

TEST(Dispatcher, UnreadableNameListsReachTheCaller) {
    QTemporaryDir tmp;
    const QString bad = tmp.filePath("latin1.txt");
    write_file(bad, "Caf\xE9 - Del Mar\n");
    for (const QString& path : {bad, tmp.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(read_name_list(path), Failure);
        EXPECT_THROW(generate("txt_custom", RAW, CLEAN, false, false, path), Failure);
    }
    try {
        read_name_list(bad);
    } catch (const Failure& e) {
        EXPECT_TRUE(e.description().contains(bad)) << e.what();
    }
}

// The remixers take the raw names, and the boosters remix the method's list afterwards.
TEST(Dispatcher, RemixersAndBoostersInOrder) {
    const QStringList raw = {"Daft Punk - Around The World", "Air - Sexy Boy", "Moby - Natural Blues",
                             "Blur - Song Two"};
    const QStringList clean = {"Clean Name - Unused", "Clean Name - Unused", "Clean Name - Unused",
                               "Clean Name - Unused"};
    const std::vector<std::string> section = {"section|\napplying chaos boosters..."};
    const std::string cross = "ok|  🔀 cross-track mix", scramble = "ok|  🎲 word scramble";
    struct Case {
        const char* method;
        bool cross, scramble;
        std::vector<std::string> lines;
    };
    for (const Case& c : std::vector<Case>{
             {"shuffle_mix", false, false, {}},
             {"shuffle_mix", true, true, {section[0], cross, scramble}},
             {"word_scramble", true, false, {section[0], cross}},
             {"word_scramble", false, true, {section[0], scramble}},
         }) {
        SCOPED_TRACE(std::string(c.method) + (c.cross ? " cross" : "") + (c.scramble ? " scramble" : ""));
        rnd::reseed(7);
        QStringList expected;
        if (QString(c.method) == "shuffle_mix") expected = shuffle_mix(raw);
        else for (const QString& name : raw) expected.append(word_scramble_track(name));
        expected = apply_chaos(expected, c.cross, c.scramble);
        // A mix can leave a real name whole, or its words in their order around another
        // separator (this seed does both): it never leaves.
        const auto words = [](const QString& name) {
            return name.toLower().split(QRegularExpression("[^a-z0-9]+"), Qt::SkipEmptyParts);
        };
        QList<QStringList> real_words;
        for (const QString& name : raw) real_words.append(words(name));
        NameStock stock = stock_for(raw, clean);
        for (qsizetype i = 0; i < expected.size(); ++i)
            if (real_words.contains(words(expected[i]))) expected[i] = auto_fake_name(clean[i], stock);

        rnd::reseed(7);
        const Outcome run = generate(c.method, raw, clean, c.cross, c.scramble);
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(run.names, expected);
    }
}

// A real name of the list, in any case, accents or punctuation and on any track, is no fake
// name: it takes the swap-rule name of its own track.
TEST(Dispatcher, RealNamesNeverLeaveAsFakeNames) {
    QTemporaryDir tmp;
    const QString list = tmp.filePath("names.txt");
    write_file(list, "SÓMEONE ELSE – SONG\n01. Queen - Bohemian Rhapsody (Remastered 2011)\nFresh - Name\nOther Act - Tune\n");
    const Outcome run = generate("txt_custom", RAW, CLEAN, false, false, list);
    // The fourth lies past the last track: no track takes it.
    EXPECT_EQ(run.names, (QStringList{"Kings - Bohemian Tragedy", shipped()[0], "Fresh - Name"}));
}

// A method outside the list cannot reach the dispatcher: its text names no method.
TEST(Dispatcher, MethodTextsParseBackAndNothingElseParses) {
    QStringList texts;
    for (const NameMethod m : NAME_METHODS) {
        texts << name_method_text(m);
        EXPECT_EQ(parse_name_method(name_method_text(m)), m);
    }
    EXPECT_EQ(texts, (QStringList{"claude", "gemini", "auto", "shuffle_mix", "word_scramble", "txt_default", "txt_custom"}));
    for (const char* other : {"nonsense", "", "Claude", "auto ", "auto_generate"}) EXPECT_FALSE(parse_name_method(QString(other))) << other;
}

}  // namespace
