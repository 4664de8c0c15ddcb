// The two HTTPS clients against the imitation of both services on 127.0.0.1, with a test CA
// and server certificates made by the openssl command for this run only. Waits before a
// retry are cut to nothing; no pass or fail here depends on how long anything takes.
#include "ai_imitation.h"
#include "core/ai/ai_clients.h"
#include "core/ai/ai_prompt.h"
#include "core/failure.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/preview_job.h"
#include "core/names/name_dispatcher.h"
#include "core/support/random_source.h"
#include "core/support/resource_folder.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

using namespace quillory;
using testsupport::AiImitation;
using testsupport::ImitationReply;
using testsupport::ImitationRequest;
using testsupport::ModelSettings;
using testsupport::ScopedEnv;
using testsupport::TestCertificates;
using testsupport::imitation_name;
using testsupport::make_test_certificates;
using testsupport::write_file;
using Json = nlohmann::ordered_json;
using Names = QList<std::optional<QString>>;

namespace {

// The clients run on a job's worker thread; so do they here.
template <class F>
auto on_worker(F f) {
    return std::async(std::launch::async, f).get();
}

QString failure_of(const std::function<Names()>& call) {
    try {
        on_worker(call);
    } catch (const Failure& e) {
        return e.description();
    }
    return QStringLiteral("<no failure>");
}

// JSON string escaping written out by hand, independent of the code under test.
QByteArray ascii_json_string(const QString& s) {
    QByteArray out = "\"";
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '"') out += "\\\"";
        else if (u == '\\') out += "\\\\";
        else if (u == '\n') out += "\\n";
        else if (u < 0x20 || u >= 0x7f) out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        else out += char(u);
    }
    return out + "\"";
}

// A numbered answer's text.
std::string numbered(const QList<std::pair<int, std::string>>& names) {
    Json list = Json::array();
    for (const auto& [n, name] : names) list.push_back({{"n", n}, {"name", name}});
    return Json{{"names", list}}.dump();
}

Json claude_message(const std::string& text, const char* stop = "end_turn") {
    return {{"content", Json::array({{{"type", "text"}, {"text", text}}})}, {"stop_reason", stop}};
}

Json gemini_response(const std::string& text, const char* finish = "STOP") {
    return {{"candidates", Json::array({{{"content", {{"parts", Json::array({{{"text", text}}})}, {"role", "model"}}},
                                         {"finishReason", finish}}})}};
}

// One canned streamed answer for every request.
std::function<ImitationReply(const ImitationRequest&)> canned(QList<QByteArray> pieces, int status = 200,
                                                              QByteArray reason = "OK") {
    return [=](const ImitationRequest&) {
        ImitationReply reply;
        reply.status = status;
        reply.reason = reason;
        reply.pieces = pieces;
        if (status != 200) reply.content_type = "application/json";
        return reply;
    };
}

const QStringList TRACKS = {"Queen - Bohemian Rhapsody", "Đorđe Balašević - Ćaćo \"živ\" 🎵", "Rock &amp; Roll\\Live"};

// The request's settings: its body without the prompt.
Json settings_of(const ImitationRequest& request) {
    Json body = Json::parse(request.body.toStdString());
    body.erase("messages");
    body.erase("contents");
    return body;
}

// A name method's log lines, tagged.
struct LogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    LogFn fn() {
        return [this](const QString& message, LogTag tag) {
            std::lock_guard lock(mutex);
            lines.push_back(jobtest::line(log_tag_text(tag), message));
        };
    }
};

// The AI name method over these tracks, as a job runs it on its worker; the swap rules of
// the fallback draw from a stock of one name.
std::optional<QStringList> ai_method(NameMethod method, const QStringList& tracks, const LogFn& log,
                                     const Cancel& cancel = {}) {
    NameStock stock({"Stock - Name"}, {});
    return _generate_names(NameChoice{method}, tracks, tracks, log, stock, cancel);
}

QStringList numbered_tracks(int n) {
    QStringList tracks;
    for (int i = 1; i <= n; ++i) tracks << QStringLiteral("Artist %1 - Title %1").arg(i);
    return tracks;
}

const char* name_of(AiService s) { return s == AiService::claude ? "Claude" : "Gemini"; }

}  // namespace

class AiClients : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("openssl").isEmpty()) return;
        certs = make_test_certificates().release();
    }
    static void TearDownTestSuite() {
        delete certs;
        certs = nullptr;
    }

    void SetUp() override {
        if (!certs) GTEST_SKIP() << "no openssl command";
        ASSERT_TRUE(certs->error.isEmpty()) << certs->error.toStdString();
        server = std::make_unique<AiImitation>(certs->server_cert, certs->server_key);
        ASSERT_NE(server->url(), "https://127.0.0.1:0");
        anthropic_url.emplace("QUILLORY_ANTHROPIC_URL", server->url().toUtf8());
        gemini_url.emplace("QUILLORY_GEMINI_URL", server->url().toUtf8());
        trust(certs->ca);
        set_retry_pause_for_tests(0);
    }
    void TearDown() override {
        server.reset();
        set_transfer_timeout_for_tests(45000);
        set_answer_deadline_for_tests(90000);
        set_retry_pause_for_tests(-1);
    }

    // Tests choose their own roots: some machines set SSL_CERT_FILE for everything.
    // The next request makes the TLS configuration with them, as a process's first does.
    void trust(const QString& pem) {
        cert_file.reset();
        cert_file.emplace("SSL_CERT_FILE", QFile::encodeName(pem));
        forget_tls_for_tests();
    }

    static inline TestCertificates* certs = nullptr;
    QTemporaryDir home;
    ScopedEnv home_env{"HOME", QFile::encodeName(home.path())};
    ScopedEnv anthropic_key{"ANTHROPIC_API_KEY", "sk-ant-test-0123456789"};
    ScopedEnv gemini_key{"GEMINI_API_KEY", "AIza&key=1#frag"};
    ScopedEnv anthropic_model{"ANTHROPIC_MODEL", nullptr};
    ScopedEnv gemini_model{"GEMINI_MODEL", nullptr};
    std::optional<ScopedEnv> anthropic_url, gemini_url, cert_file;
    std::unique_ptr<AiImitation> server;
};

TEST_F(AiClients, ClaudeStreamsTheExactRequestAndReadsANumberedAnswer) {
    write_file(home.path() + "/.config/sablewick-mockup/config.json", R"({"ANTHROPIC_API_KEY": "sk-from-file"})");
    server->set_handler(canned(testsupport::claude_events(
        claude_message("```json\n" + numbered({{3, "Paper - Scissors"}, {1, "Kings - Bohemian Tragedy"}, {2, "Đura - Ćiribu"}}) +
                       "\n```"))));
    ScopedEnv model("ANTHROPIC_MODEL", "claude-test-model");

    rnd::reseed(11);
    const Names got = on_worker([] { return ask_for_names(AiService::claude, TRACKS, LogFn{}); });
    EXPECT_EQ(got, (Names{"Kings - Bohemian Tragedy", "Đura - Ćiribu", "Paper - Scissors"}));

    rnd::reseed(11);
    const QByteArray expected_body = "{\"model\": \"claude-test-model\", \"max_tokens\": 4472, \"stream\": true, "
                                     "\"messages\": [{\"role\": \"user\", \"content\": " +
                                     ascii_json_string(build_prompt(TRACKS)) + "}]}";
    const QList<ImitationRequest> sent = server->requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].request_line, "POST /v1/messages HTTP/1.1");
    EXPECT_EQ(sent[0].header("x-api-key"), "sk-ant-test-0123456789");  // the environment wins over the file
    EXPECT_EQ(sent[0].header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    EXPECT_EQ(sent[0].body, expected_body);
}

TEST_F(AiClients, GeminiStreamsWithTheKeyInAHeaderAndTheExactBody) {
    write_file(home.path() + "/.config/sablewick-mockup/config.json", R"({"GEMINI_MODEL": "gemini-from-file"})");
    server->set_handler(canned(testsupport::gemini_events({gemini_response(numbered({{1, "Dark Straits - Caliphs"}}))})));

    rnd::reseed(12);
    EXPECT_EQ(on_worker([] { return ask_for_names(AiService::gemini, TRACKS.first(1), LogFn{}); }), Names{"Dark Straits - Caliphs"});

    rnd::reseed(12);
    const QByteArray expected_body = "{\"contents\": [{\"parts\": [{\"text\": " + ascii_json_string(build_prompt(TRACKS.first(1))) +
                                     "}]}], \"generationConfig\": {\"maxOutputTokens\": 4392}}";
    const QList<ImitationRequest> sent = server->requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].request_line, "POST /v1beta/models/gemini-from-file:streamGenerateContent?alt=sse HTTP/1.1");
    EXPECT_EQ(sent[0].header("x-goog-api-key"), "AIza&key=1#frag");
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    EXPECT_EQ(sent[0].body, expected_body);
}

// What each request asks of the model, by the model the user chose: the answer's room sized
// to the names, thinking kept small and the numbered form enforced only where that model's
// reference documents the setting, and no temperature (Claude Sonnet 5 refuses one, the
// Gemini 3 guide asks for the default). The defaults are the models each service
// recommends today.
TEST_F(AiClients, RequestsCarryTheSettingsTheModelAccepts) {
    const Json schema = {{"type", "object"},
                         {"properties", {{"names", {{"type", "array"}, {"items", {{"type", "object"},
                                                                                  {"properties", {{"n", {{"type", "integer"}}}, {"name", {{"type", "string"}}}}},
                                                                                  {"required", {"n", "name"}},
                                                                                  {"additionalProperties", false}}}}}}},
                         {"required", {"names"}},
                         {"additionalProperties", false}};
    const Json format = {{"type", "json_schema"}, {"schema", schema}};
    const Json effort_and_format = {{"effort", "low"}, {"format", format}};
    const Json gemini_schema = {{"type", "OBJECT"},
                                {"properties", {{"names", {{"type", "ARRAY"}, {"items", {{"type", "OBJECT"},
                                                                                        {"properties", {{"n", {{"type", "INTEGER"}}}, {"name", {{"type", "STRING"}}}}},
                                                                                        {"required", {"n", "name"}},
                                                                                        {"propertyOrdering", {"n", "name"}}}}}}}},
                                {"required", {"names"}}};
    struct Case { const char* model; Json settings; };
    auto claude = [](const char* model, Json config) {
        Json s = {{"model", model}, {"max_tokens", 4472}, {"stream", true}};
        if (!config.is_null()) s["output_config"] = config;
        return s;
    };
    auto gemini = [&](Json thinking, bool form) {
        Json g = {{"maxOutputTokens", 4472}};
        if (!thinking.is_null()) g["thinkingConfig"] = thinking;
        if (form) {
            g["responseMimeType"] = "application/json";
            g["responseSchema"] = gemini_schema;
        }
        return Json{{"generationConfig", g}};
    };
    const QList<Case> claude_cases = {
        {nullptr, claude("claude-sonnet-5-5", effort_and_format)},
        {"claude-sonnet-5", claude("claude-sonnet-5", effort_and_format)},
        {"claude-opus-4-5-20251101", claude("claude-opus-4-5-20251101", effort_and_format)},
        {"claude-opus-5-6", claude("claude-opus-5-6", effort_and_format)},
        {"claude-haiku-4-5-20251001", claude("claude-haiku-4-5-20251001", Json{{"format", format}})},
        {"claude-sonnet-4-5-20250929", claude("claude-sonnet-4-5-20250929", nullptr)},
        {"claude-sonnet-50", claude("claude-sonnet-50", nullptr)},
    };
    const Json low = {{"thinkingLevel", "low"}};
    const QList<Case> gemini_cases = {
        {nullptr, gemini(low, true)},
        {"gemini-3.1-pro-preview", gemini(low, true)},
        {"gemini-2.5-flash-lite", gemini(Json{{"thinkingBudget", 1024}}, true)},
        {"gemini-2.0-flash", gemini(nullptr, true)},
        {"gemini-1.5-pro", gemini(nullptr, false)},
        {"gemini-flash-latest", gemini(nullptr, false)},
    };
    for (const Case& c : claude_cases) {
        ScopedEnv model("ANTHROPIC_MODEL", c.model);
        server->set_model({});
        on_worker([] { return ask_for_names(AiService::claude, TRACKS, LogFn{}); });
        EXPECT_EQ(settings_of(server->requests().last()), c.settings) << (c.model ? c.model : "default");
    }
    for (const Case& c : gemini_cases) {
        ScopedEnv model("GEMINI_MODEL", c.model);
        server->set_model({});
        on_worker([] { return ask_for_names(AiService::gemini, TRACKS, LogFn{}); });
        EXPECT_EQ(settings_of(server->requests().last()), c.settings) << (c.model ? c.model : "default");
        if (!c.model) {
            EXPECT_TRUE(server->requests().last().request_line.startsWith(
                "POST /v1beta/models/gemini-3.8-flash:streamGenerateContent"));
        }
    }
}

// A set goes out in twelve parts at most, each part's room sized to its names and its prompt
// framed as every other's, and every name
// comes back on its own track, in track order, whatever order the parts finish in; the
// count of names arrived only grows, up to all of them.
TEST_F(AiClients, ASetIsAskedInPartsAndEveryNameLandsOnItsTrack) {
    for (const AiService service : {AiService::claude, AiService::gemini}) {
        SCOPED_TRACE(name_of(service));
        server->set_model({});
        const int before = server->requests().size();
        std::vector<std::pair<int, int>> counts;
        const QStringList tracks = numbered_tracks(169);
        const Names got = on_worker([&] {
            return ask_for_names(service, tracks, LogFn{}, [&](int done, int total) { counts.emplace_back(done, total); });
        });
        ASSERT_EQ(got.size(), 169);
        for (int i = 0; i < 169; ++i) EXPECT_EQ(got[i], imitation_name(i + 1)) << i;
        const QList<ImitationRequest> sent = server->requests().mid(before);
        EXPECT_EQ(sent.size(), 12);
        // Every part is asked with the same prompt frame and examples.
        QSet<QString> frames;
        for (const ImitationRequest& r : sent) {
            const Json body = Json::parse(r.body.toStdString());
            const std::string prompt = service == AiService::claude ? body["messages"][0]["content"].get<std::string>()
                                                                    : body["contents"][0]["parts"][0]["text"].get<std::string>();
            frames.insert(QString::fromStdString(prompt).section("Now transform these tracks:", 0, 0));
        }
        EXPECT_EQ(frames.size(), 1);
        QMap<int, int> rooms;  // max_tokens by the names of the part
        for (const ImitationRequest& r : sent) {
            const Json settings = settings_of(r);
            const int room = service == AiService::claude ? settings.at("max_tokens").get<int>()
                                                          : settings.at("generationConfig").at("maxOutputTokens").get<int>();
            ++rooms[room];
        }
        EXPECT_EQ(rooms, (QMap<int, int>{{4352 + 15 * 40, 11}, {4352 + 4 * 40, 1}}));
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), std::make_pair(169, 169));
        for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i].first, counts[i - 1].first);
    }
}

// A number left out, named twice, or merged into the line before is noticed: those tracks
// are asked once more, and those still without a name get the swap rules, in one line.
TEST_F(AiClients, MissingRepeatedAndMergedNumbersAreAskedOnceMore) {
    const QStringList tracks = numbered_tracks(60);
    struct Case { const char* what; ModelSettings model; int requests; QList<int> still_missing; };
    const QList<Case> cases = {
        {"dropped once", {.dropped = {10, 57}}, 7, {}},
        {"merged once", {.merged = {19}}, 7, {}},
        {"dropped for good", {.dropped = {10, 11, 57}, .drop_always = true}, 7, {10, 11, 57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->set_model(c.model);
        const int before = server->requests().size();
        LogLines log;
        const Names got = on_worker([&] { return ask_for_names(AiService::claude, tracks, log.fn()); });
        for (int i = 0; i < 60; ++i)
            EXPECT_EQ(got[i], c.still_missing.contains(i + 1) ? std::nullopt : std::optional(imitation_name(i + 1))) << i;
        EXPECT_EQ(server->requests().size() - before, c.requests);
        std::vector<std::string> lines;
        if (!c.still_missing.isEmpty())
            lines.push_back("warn|3 of 60 names missing from Claude's answer — swap-rule names for tracks 10, 11, 57.");
        EXPECT_EQ(log.lines, lines);
    }

    // A number named twice names no track; the second request finds it.
    int asked = 0;
    server->set_handler([&](const ImitationRequest&) {
        ImitationReply reply;
        reply.pieces = testsupport::claude_events(claude_message(
            ++asked == 1 ? numbered({{1, "One - A"}, {2, "Two - B"}, {2, "Two - C"}}) : numbered({{2, "Two - D"}})));
        return reply;
    });
    EXPECT_EQ(on_worker([] { return ask_for_names(AiService::claude, {"a - 1", "b - 2"}, LogFn{}); }),
              (Names{"One - A", "Two - D"}));
}

// The answer shapes each service documents for its stream, through the name method: the
// service's names, or one plain line and the swap rules' names.
TEST_F(AiClients, DocumentedStreamShapesGiveTheNamesOrOnePlainLine) {
    const std::string names = numbered({{1, "Kings - Sober Up"}, {2, "Adda - Drunk"}});
    const QStringList expected_names = {"Kings - Sober Up", "Adda - Drunk"};
    const Json thinking = {{"type", "thinking"}, {"thinking", "Two parodies."}, {"signature", "c2ln"}};
    auto gemini_parts = [](Json parts, const char* finish) {
        Json candidate = {{"content", {{"parts", parts}, {"role", "model"}}}};
        if (finish) candidate["finishReason"] = finish;
        return Json{{"candidates", Json::array({candidate})}};
    };
    struct Case { const char* shape; NameMethod method; QList<QByteArray> events; std::string line; };
    const std::string cut = "failed: the answer was cut short at the token limit — falling back to auto.";
    const QList<Case> cases = {
        {"a name split across deltas", NameMethod::claude, testsupport::claude_events(claude_message(names), 3), ""},
        {"thinking first", NameMethod::claude,
         testsupport::claude_events({{"content", Json::array({thinking, {{"type", "redacted_thinking"}, {"data", "ZW5j"}},
                                                              {{"type", "text"}, {"text", names}}})},
                                     {"stop_reason", "end_turn"}}, 5),
         ""},
        {"two text blocks", NameMethod::claude,
         testsupport::claude_events({{"content", Json::array({{{"type", "text"}, {"text", names.substr(0, 20)}},
                                                              {{"type", "text"}, {"text", names.substr(20)}}})}}),
         ""},
        {"cut at max_tokens", NameMethod::claude, testsupport::claude_events(claude_message(names.substr(0, 30), "max_tokens")),
         "warn|Claude " + cut},
        {"cut at the context window", NameMethod::claude,
         testsupport::claude_events(claude_message(names.substr(0, 9), "model_context_window_exceeded")), "warn|Claude " + cut},
        {"refused with details", NameMethod::claude,
         testsupport::claude_events({{"content", Json::array({{{"type", "text"}, {"text", names.substr(0, 9)}}})},
                                     {"stop_reason", "refusal"},
                                     {"stop_details", {{"type", "refusal"}, {"category", "cyber"}}}}),
         "warn|Claude declined to answer (refusal: cyber) — falling back to auto."},
        {"form not kept", NameMethod::claude, testsupport::claude_events(claude_message("{\"na", "schema_enforcement_failed")),
         "warn|Claude failed: the answer did not keep to the asked form — falling back to auto."},
        {"stream ends without message_stop", NameMethod::claude,
         testsupport::claude_events(claude_message(names)).mid(0, 5),
         "warn|Claude failed: the service's answer ended before it was complete — falling back to auto."},
        {"an error event mid-stream", NameMethod::claude,
         testsupport::claude_events(claude_message(names)).mid(0, 4)
             << "event: error\ndata: {\"type\": \"error\", \"error\": {\"type\": \"invalid_request_error\", \"message\": \"bad\"}}\n\n",
         "warn|Claude failed: bad — falling back to auto."},
        {"thought part first", NameMethod::gemini,
         testsupport::gemini_events({gemini_parts(Json::array({{{"text", "**Parodies**"}, {"thought", true}}}), nullptr),
                                     gemini_parts(Json::array({{{"text", names.substr(0, 15)}}}), nullptr),
                                     gemini_parts(Json::array({{{"text", names.substr(15)}, {"thoughtSignature", "c2ln"}}}),
                                                  "STOP")}),
         ""},
        {"cut at MAX_TOKENS", NameMethod::gemini, testsupport::gemini_events({gemini_response(names.substr(0, 9), "MAX_TOKENS")}),
         "warn|Gemini " + cut},
        {"answer flagged for safety", NameMethod::gemini,
         testsupport::gemini_events({{{"candidates", Json::array({{{"finishReason", "SAFETY"}}})}}}),
         "warn|Gemini declined to answer (SAFETY) — falling back to auto."},
        {"prompt blocked", NameMethod::gemini,
         testsupport::gemini_events({{{"promptFeedback", {{"blockReason", "PROHIBITED_CONTENT"}}}}}),
         "warn|Gemini declined to answer (PROHIBITED_CONTENT) — falling back to auto."},
        {"an error in the stream", NameMethod::gemini,
         testsupport::gemini_events({{{"error", {{"code", 400}, {"message", "bad request"}, {"status", "INVALID_ARGUMENT"}}}}}),
         "warn|Gemini failed: bad request — falling back to auto."},
        {"no finish reason", NameMethod::gemini, testsupport::gemini_events({gemini_parts(Json::array({{{"text", names}}}), nullptr)}),
         "warn|Gemini failed: the service's answer ended before it was complete — falling back to auto."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        server->set_handler(canned(c.events));
        LogLines log;
        const auto got = on_worker([&] { return ai_method(c.method, {"Queen - Tipsy", "Abba - Sober"}, log.fn()); });
        ASSERT_TRUE(got.has_value());
        const std::string service = c.method == NameMethod::claude ? "Claude" : "Gemini";
        std::vector<std::string> expected_lines = {"normal|asking " + service + " for fake names..."};
        if (c.line.empty()) {
            EXPECT_EQ(*got, expected_names);
        } else {
            expected_lines.push_back(c.line);
            EXPECT_EQ(got->size(), 2);
            EXPECT_NE(*got, expected_names);
        }
        EXPECT_EQ(log.lines, expected_lines);
    }
}

// Busy answers are asked again as the services ask: 429 after its retry-after (Gemini: its
// retryDelay), 500, 503, 529 and an overloaded stream after a backoff from one second, at most
// three tries; never a refused request or a spent budget.
TEST_F(AiClients, BusyAnswersAreRetriedAsTheServicesAsk) {
    const std::string overloaded_stream =
        "event: error\ndata: {\"type\": \"error\", \"error\": {\"type\": \"overloaded_error\", \"message\": \"Overloaded\"}}\n\n";
    struct Case { const char* what; AiService service; ModelSettings model; int requests; std::vector<std::string> lines; };
    const QList<Case> cases = {
        {"529 once", AiService::claude, {.busy = {529}}, 2, {"warn|Claude is busy (HTTP 529) — trying again in 1 s"}},
        {"503 twice", AiService::gemini, {.busy = {503, 503}}, 3,
         {"warn|Gemini is busy (HTTP 503) — trying again in 1 s", "warn|Gemini is busy (HTTP 503) — trying again in 2 s"}},
        {"500 once", AiService::claude, {.busy = {500}}, 2, {"warn|Claude is busy (HTTP 500) — trying again in 1 s"}},
        {"429 with retry-after", AiService::claude, {.busy = {429}, .retry_after = "7"}, 2,
         {"warn|Claude is busy (HTTP 429) — trying again in 7 s"}},
        {"429 with retryDelay", AiService::gemini, {.busy = {429}, .retry_after = "3"}, 2,
         {"warn|Gemini is busy (HTTP 429) — trying again in 3 s"}},
        {"529 three times", AiService::claude, {.busy = {529, 529, 529}}, 3,
         {"warn|Claude is busy (HTTP 529) — trying again in 1 s", "warn|Claude is busy (HTTP 529) — trying again in 2 s",
          "warn|Claude failed: HTTP 529 Overloaded: Overloaded — falling back to auto."}},
        {"spending limit", AiService::claude, {.busy = {429}, .retry_after = "5", .spending_limit = true}, 1,
         {"warn|Claude failed: HTTP 429 Too Many Requests: Too Many Requests — falling back to auto."}},
        {"asked to wait past the deadline", AiService::claude, {.busy = {429}, .retry_after = "3600"}, 1,
         {"warn|Claude failed: HTTP 429 Too Many Requests: Too Many Requests — falling back to auto."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->set_model(c.model);
        const int before = server->requests().size();
        LogLines log;
        const NameMethod method = c.service == AiService::claude ? NameMethod::claude : NameMethod::gemini;
        const auto got = on_worker([&] { return ai_method(method, {"Queen - Tipsy"}, log.fn()); });
        EXPECT_EQ(server->requests().size() - before, c.requests);
        std::vector<std::string> lines = {std::string("normal|asking ") + name_of(c.service) + " for fake names..."};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(log.lines, lines);
        if (c.lines.back().find("falling back") == std::string::npos) {
            EXPECT_EQ(got, QStringList{imitation_name(1)});
        }
    }

    // An overloaded error in the middle of a stream is the 529 of a stream; the second try answers.
    int asked = 0;
    server->set_handler([&](const ImitationRequest&) {
        ImitationReply reply;
        reply.pieces = testsupport::claude_events(claude_message(numbered({{1, "Kings - Sober"}})));
        if (++asked == 1) reply.pieces = reply.pieces.mid(0, 3) << QByteArray::fromStdString(overloaded_stream);
        return reply;
    });
    LogLines log;
    EXPECT_EQ(on_worker([&] { return ai_method(NameMethod::claude, {"Queen - Tipsy"}, log.fn()); }), QStringList{"Kings - Sober"});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"normal|asking Claude for fake names...",
                                                   "warn|Claude is busy (overloaded_error) — trying again in 1 s"}));
}

// A part that fails in the end costs its own tracks only, with one line: the part that asks
// for track 26 is refused, the others are answered as the model would.
TEST_F(AiClients, APartThatFailsFallsBackForItsOwnTracks) {
    server->set_handler([](const ImitationRequest& r) {
        ImitationReply reply;
        if (r.body.contains("\\n26. ")) {
            reply.status = 400;
            reply.reason = "Bad Request";
            reply.content_type = "application/json";
            reply.pieces << R"({"type": "error", "error": {"type": "invalid_request_error", "message": "bad part"}})";
            return reply;
        }
        const Json body = Json::parse(r.body.toStdString());
        const QString prompt = QString::fromStdString(body["messages"][0]["content"].get<std::string>());
        QList<std::pair<int, std::string>> names;
        for (const QString& line : prompt.mid(prompt.indexOf("Now transform")).split('\n'))
            if (const qsizetype dot = line.indexOf(". "); dot > 0 && line.left(dot).toInt() > 0 && line.contains(" - "))
                names.append({line.left(dot).toInt(), imitation_name(line.left(dot).toInt()).toStdString()});
        reply.pieces = testsupport::claude_events(claude_message(numbered(names)));
        return reply;
    });
    LogLines log;
    const QStringList tracks = numbered_tracks(60);
    const Names got = on_worker([&] { return ask_for_names(AiService::claude, tracks, log.fn()); });
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(got[i], i >= 20 && i < 30 ? std::nullopt : std::optional(imitation_name(i + 1))) << i;
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "warn|Claude failed for tracks 21–30: HTTP 400 Bad Request: bad part — swap-rule names for them."}));
}

TEST_F(AiClients, RefusedRequestsFailWithoutRetry) {
    struct Case { QByteArray reason; int status; QByteArray body; bool gemini; QString expected; };
    const QList<Case> cases = {
        {"Unauthorized", 401, R"({"type": "error", "error": {"type": "authentication_error", "message": "invalid x-api-key"}})",
         false, "HTTP 401 Unauthorized: invalid x-api-key"},
        {"Forbidden", 403, R"({"error": {"type": "permission_error", "message": "no access"}})", false,
         "HTTP 403 Forbidden: no access"},
        {"Bad Request", 400, R"({"error": {"code": 400, "message": "API key not valid. Please pass a valid API key."}})", true,
         "HTTP 400 Bad Request: API key not valid. Please pass a valid API key."},
        {"Not Found", 404, R"({"error": {"code": 404, "message": "models/gemini-3.8-flash is not found"}})", true,
         "HTTP 404 Not Found: models/gemini-3.8-flash is not found"},
        {"Found", 302, "", false, "HTTP 302 Found"},
    };
    for (const Case& c : cases) {
        const int before = server->requests().size();
        server->set_handler(canned({c.body}, c.status, c.reason));
        const QString got = failure_of([&] { return ask_for_names(c.gemini ? AiService::gemini : AiService::claude, TRACKS, LogFn{}); });
        EXPECT_EQ(got, c.expected) << c.status;
        EXPECT_EQ(server->requests().size() - before, 1) << c.status;
    }
}

TEST_F(AiClients, AnswersThatAreNoNumberedListFail) {
    struct Case { AiService service; QList<QByteArray> events; QString expected; };
    const QList<Case> cases = {
        {AiService::claude, {"not an event stream"}, "the service's answer ended before it was complete"},
        {AiService::claude, {"event: message_start\ndata: {oops\n\n"}, "the service's answer is not valid JSON"},
        {AiService::claude, testsupport::claude_events({{"content", Json::array()}}), "the service's answer has no text"},
        {AiService::claude, testsupport::claude_events(claude_message(R"(["A - B"])")),
         "the answer is not a JSON object of numbered names"},
        {AiService::claude, testsupport::claude_events(claude_message(numbered({{1, "A - B"}}) + "\nI hope you like them!")),
         "the answer is not valid JSON"},
        {AiService::gemini, testsupport::gemini_events({gemini_response("```JSON\n" + numbered({{1, "A - B"}}) + "\n```")}),
         "the answer is not valid JSON"},
    };
    for (const Case& c : cases) {
        server->set_handler(canned(c.events));
        const QString got = failure_of([&] { return ask_for_names(c.service, TRACKS, LogFn{}); });
        EXPECT_TRUE(got.startsWith(c.expected)) << got.toStdString();
    }
}

// A service that repeats the key in its message, or in an answer: the key never reaches a
// line, and the rest of the text does.
TEST_F(AiClients, TheKeyIsTakenOutOfEveryServiceText) {
    server->set_model({.echo_key = true});
    LogLines log;
    on_worker([&] { return ai_method(NameMethod::claude, {"Queen - Tipsy"}, log.fn()); });
    on_worker([&] { return ai_method(NameMethod::gemini, {"Queen - Tipsy"}, log.fn()); });
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "normal|asking Claude for fake names...",
                             "warn|Claude failed: HTTP 401 Unauthorized: invalid x-api-key: [key] — falling back to auto.",
                             "normal|asking Gemini for fake names...",
                             "warn|Gemini failed: HTTP 400 Bad Request: invalid x-api-key: [key] — falling back to auto."}));
    server->set_handler(canned(testsupport::claude_events(claude_message(numbered({{1, "sk-ant-test-0123456789 - Song"}})))));
    EXPECT_EQ(on_worker([] { return ask_for_names(AiService::claude, {"Queen - Tipsy"}, LogFn{}); }), Names{"[key] - Song"});
}

TEST_F(AiClients, UntrustedCertificateFails) {
    trust(certs->other_ca);
    const QString claude = failure_of([] { return ask_for_names(AiService::claude, TRACKS, LogFn{}); });
    const QString gemini = failure_of([] { return ask_for_names(AiService::gemini, TRACKS, LogFn{}); });
    EXPECT_TRUE(claude.contains("SSL")) << claude.toStdString();
    EXPECT_TRUE(gemini.contains("SSL")) << gemini.toStdString();
    EXPECT_FALSE(gemini.contains("AIza")) << gemini.toStdString();
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(AiClients, HostNameMismatchFails) {
    server.reset();
    server = std::make_unique<AiImitation>(certs->wrong_host_cert, certs->server_key);
    ScopedEnv url("QUILLORY_ANTHROPIC_URL", server->url().toUtf8());
    const QString got = failure_of([] { return ask_for_names(AiService::claude, TRACKS, LogFn{}); });
    EXPECT_TRUE(got.contains("host name")) << got.toStdString();
    EXPECT_TRUE(server->requests().isEmpty());
}

// Silence while connecting or before the first event ends the request after the limit,
// without a retry.
TEST_F(AiClients, SilentServerFailsAfterTheSilenceLimit) {
    set_transfer_timeout_for_tests(700);
    server->set_handler([](const ImitationRequest&) {
        ImitationReply silent;
        silent.mode = ImitationReply::SilentAfterRequest;
        return silent;
    });
    for (const bool handshake : {true, false}) {
        server->set_silent_handshake(handshake);
        EXPECT_EQ(failure_of([] { return ask_for_names(AiService::claude, TRACKS, LogFn{}); }), "no answer from the service within 0.7 seconds");
        EXPECT_EQ(failure_of([] { return ask_for_names(AiService::gemini, TRACKS, LogFn{}); }), "no answer from the service within 0.7 seconds");
    }
    EXPECT_EQ(server->connections(), 4);
}

// A server that sends a piece now and then never leaves a silent gap: the deadline for the
// whole answer (its base and a quarter second for each name) ends the wait, with its own line.
TEST_F(AiClients, TricklingAnswerEndsAtTheDeadline) {
    set_transfer_timeout_for_tests(5000);
    set_answer_deadline_for_tests(1500);
    for (const AiService service : {AiService::claude, AiService::gemini}) {
        server->set_handler([service](const ImitationRequest&) {
            ImitationReply trickle;
            for (int i = 0; i < 400; ++i) {
                trickle.pieces << (service == AiService::claude ? QByteArray("event: ping\ndata: {\"type\": \"ping\"}\n\n")
                                                                : QByteArray(": keep-alive\n\n"));
                trickle.due_ms << i * 100;
            }
            return trickle;
        });
        EXPECT_EQ(failure_of([service] { return ask_for_names(service, {"Queen - Tipsy"}, LogFn{}); }),
                  "no complete answer from the service within 1.75 seconds");
    }
}

// A preview waits on the service and counts its names as they arrive, up to all of them,
// and the names go to the editor in track order.
TEST_F(AiClients, APreviewCountsTheNamesAsTheyArrive) {
    QTemporaryDir dir;
    const QString history = dir.filePath("history_2024y05m04d_21h00m00s.nml");
    write_file(history, testsupport::history_of_files(testsupport::numbered_files(60)).bytes());
    for (const NameMethod method : {NameMethod::claude, NameMethod::gemini}) {
        server->set_model({});
        const jobtest::JobOutput out = jobtest::preview(PreviewRequest{history, NameChoice{method}, 60, {}});
        QStringList expected;
        for (int n = 1; n <= 60; ++n) expected << imitation_name(n);
        ASSERT_TRUE(std::holds_alternative<PreviewNames>(out.result));
        EXPECT_EQ(std::get<PreviewNames>(out.result).names, expected);
        ASSERT_FALSE(out.events.empty());
        const auto* waiting = std::get_if<Waiting>(&out.events.front());
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->service, method == NameMethod::claude ? "Claude" : "Gemini");
        int last = 0;
        for (const JobEvent& event : QList<JobEvent>(out.events.begin() + 1, out.events.end())) {
            const auto* progress = std::get_if<Progress>(&event);
            ASSERT_NE(progress, nullptr);
            EXPECT_EQ(progress->what, "names");
            EXPECT_EQ(progress->total, 60);
            EXPECT_GT(progress->done, last);
            last = progress->done;
        }
        EXPECT_EQ(last, 60);
    }

    // A busy service's line ends the wait on it, and the wait is said again: its seconds and
    // its cancel come back.
    server->set_model({.busy = {529}});
    const jobtest::JobOutput busy = jobtest::preview(PreviewRequest{history, NameChoice{NameMethod::claude}, 60, {}});
    EXPECT_TRUE(busy.logged("warn", "Claude is busy (HTTP 529) — trying again in 1 s"));
    EXPECT_EQ(std::count_if(busy.events.begin(), busy.events.end(),
                            [](const JobEvent& e) { return std::holds_alternative<Waiting>(e); }),
              2);
}

// Cancel stops every request of a preview and leaves the editor as it was: no names, one line.
TEST_F(AiClients, CancelEndsThePreviewWithNamesUnchanged) {
    server->set_handler([](const ImitationRequest&) {
        ImitationReply silent;
        silent.mode = ImitationReply::SilentAfterRequest;
        return silent;
    });
    QTemporaryDir dir;
    const QString history = dir.filePath("history_2024y05m04d_21h00m00s.nml");
    write_file(history, testsupport::history_of_files(testsupport::numbered_files(60)).bytes());
    for (const NameMethod method : {NameMethod::claude, NameMethod::gemini}) {
        const Cancel cancel;
        const int before = server->requests().size();
        PreviewRequest request{history, NameChoice{method}, 60, cancel};
        auto job = std::async(std::launch::async, [&] { return jobtest::preview(request); });
        // Cancelled once every part has reached the service, as a user would after waiting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() >= before + 3; }, 20000));
        cancel.request();
        ASSERT_EQ(job.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the cancel did not end the requests";
        const jobtest::JobOutput out = job.get();
        EXPECT_TRUE(std::holds_alternative<std::monostate>(out.result));
        const std::string service = method == NameMethod::claude ? "Claude" : "Gemini";
        EXPECT_EQ(out.lines, (std::vector<std::string>{"normal|asking " + service + " for fake names...",
                                                       "warn|preview cancelled — names unchanged."}));
    }
    // A generation cancelled while it asks writes nothing and says so: no "Error:".
    const Cancel cancel;
    GenerateRequest generation{history, NameChoice{NameMethod::claude}, MockupOptions{}, std::nullopt, cancel};
    auto job = std::async(std::launch::async, [&] { return jobtest::generate(generation); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() >= 1; }, 20000));
    cancel.request();
    ASSERT_EQ(job.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the cancel did not end the generation";
    const jobtest::JobOutput generated = job.get();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(generated.result));
    EXPECT_TRUE(generated.logged("warn", "generation cancelled — nothing written."));
    EXPECT_FALSE(generated.logged("warn", "Error: cancelled"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList{QFileInfo(history).fileName()});
    // A cancel made before the request: nothing is sent.
    const Cancel early;
    early.request();
    const int before = server->requests().size();
    EXPECT_EQ(failure_of([&] { return ask_for_names(AiService::claude, TRACKS, LogFn{}, {}, early); }), "cancelled");
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(AiClients, NoKeyMeansNoConnectionAndNoDraw) {
    write_file(home.path() + "/.config/sablewick-mockup/config.json", R"({"ANTHROPIC_API_KEY": "  ", "GEMINI_API_KEY": ""})");
    ScopedEnv no_anthropic("ANTHROPIC_API_KEY", "   ");
    ScopedEnv no_gemini("GEMINI_API_KEY", nullptr);
    rnd::reseed(21);
    EXPECT_EQ(failure_of([] { return ask_for_names(AiService::claude, TRACKS, LogFn{}); }), "ANTHROPIC_API_KEY not set");
    EXPECT_EQ(failure_of([] { return ask_for_names(AiService::gemini, TRACKS, LogFn{}); }), "GEMINI_API_KEY not set");
    const long long next = rnd::integer(0, 1LL << 40);
    rnd::reseed(21);
    EXPECT_EQ(rnd::integer(0, 1LL << 40), next);
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(AiClients, KeysThatCannotBeSentAreRefusedBeforeAnyConnection) {
    struct Case {
        QByteArray key;
        bool in_file;
    };
    const QList<Case> cases = {
        {"sk-ant\r\nX-Injected: 1", false}, {"sk\nsecond-line", true}, {"sk ant", false}, {"sk\tant", false},
        {"sk-\xC3\xA9t\xC3\xA9", false}, {"sk-\x7F", false}, {"sk-\x01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QByteArray file_key = c.in_file ? c.key : QByteArray("sk-from-file");
        const std::string json_key = QString::fromUtf8(file_key).toStdString();
        write_file(home.path() + "/.config/sablewick-mockup/config.json",
                   QByteArray::fromStdString(Json{{"ANTHROPIC_API_KEY", json_key}, {"GEMINI_API_KEY", json_key}}.dump()));
        std::optional<ScopedEnv> anthropic, gemini;
        if (c.in_file) {
            anthropic.emplace("ANTHROPIC_API_KEY", nullptr);
            gemini.emplace("GEMINI_API_KEY", nullptr);
        } else {
            anthropic.emplace("ANTHROPIC_API_KEY", c.key);
            gemini.emplace("GEMINI_API_KEY", c.key);
        }
        LogLines log;
        for (const NameMethod method : {NameMethod::claude, NameMethod::gemini})
            on_worker([&] { return ai_method(method, {"Queen - Tipsy"}, log.fn()); });
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "normal|asking Claude for fake names...",
                             "warn|Claude failed: ANTHROPIC_API_KEY holds characters that cannot be sent — falling back to auto.",
                             "normal|asking Gemini for fake names...",
                             "warn|Gemini failed: GEMINI_API_KEY holds characters that cannot be sent — falling back to auto."}));
    }
    EXPECT_EQ(server->connections(), 0);
}

namespace {

// Whether the process holds a TLS library: Qt's TLS back-end plug-ins (libq…) live in a
// folder "tls", and OpenSSL's own library is libssl.
bool tls_library_loaded() {
    QStringList libraries;
#if defined(__APPLE__)
    for (uint32_t i = 0; i < _dyld_image_count(); ++i) libraries << QString::fromUtf8(_dyld_get_image_name(i));
#else
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return true;  // cannot tell: the check below then fails loudly
    libraries = QString::fromUtf8(maps.readAll()).split('\n');
#endif
    for (const QString& library : libraries)
        if (library.contains("/tls/libq") || library.contains("/libssl")) return true;
    return false;
}

[[noreturn]] void end_child(const char* why) {
    std::fputs(why, stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::_Exit(why[0] ? 1 : 0);
}

// In a fresh process: every local method, boosters too, through the preview job, with
// no TLS library loaded; then the first AI request loads it and verifies the server.
void local_jobs_then_first_ai_request() {
    QTemporaryDir dir;
    const QString history = dir.filePath("history_2024y05m04d_21h00m00s.nml");
    write_file(history, testsupport::history_of_files(testsupport::numbered_files(12)).bytes());
    ScopedEnv home("HOME", QFile::encodeName(dir.path()));
    for (const NameMethod method : {NameMethod::auto_generate, NameMethod::shuffle_mix, NameMethod::word_scramble,
                                     NameMethod::txt_default}) {
        const PreviewRequest request{history, {method, {}, true, true}, 12};
        const auto out = on_worker([&] { return jobtest::preview(request); });
        if (!std::holds_alternative<PreviewNames>(out.result)) end_child("a local-method preview gave no names");
    }
    if (tls_library_loaded()) end_child("a local-method job loaded a TLS library");

    const std::unique_ptr<TestCertificates> certs = make_test_certificates();
    if (!certs->error.isEmpty()) end_child(qPrintable(certs->error));
    ScopedEnv roots("SSL_CERT_FILE", QFile::encodeName(certs->ca));
    ScopedEnv key("ANTHROPIC_API_KEY", "sk-ant-test");
    AiImitation server(certs->server_cert, certs->server_key);
    ScopedEnv url("QUILLORY_ANTHROPIC_URL", server.url().toUtf8());
    try {
        if (on_worker([] { return ask_for_names(AiService::claude, {"Queen - Tipsy"}, LogFn{}); }) != Names{imitation_name(1)})
            end_child("the first AI request read no names");
    } catch (const Failure& e) {
        end_child(e.what());
    }
    if (!tls_library_loaded()) end_child("no TLS library after an AI request: the check above proves nothing");
    end_child("");
}

}  // namespace

TEST(TlsOnDemand, OnlyTheFirstAiRequestLoadsTls) {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "no openssl command";
    if (qEnvironmentVariableIsSet("QUILLORY_TLS_CHECK_CHILD")) local_jobs_then_first_ai_request();
    // The check runs in a freshly started copy of this program, so that what the other tests
    // loaded does not count. (Not a death test: gtest keeps a death test's output in /tmp,
    // which need not be writable.)
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLORY_TLS_CHECK_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TlsOnDemand.OnlyTheFirstAiRequestLoadsTls"});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

TEST(ShippedCertificates, PackagedProgramTrustsItsBundle) {
    QTemporaryDir root;
    const QString app_dir = root.path() + "/Quillory.app/Contents/MacOS";
    const QString bundle = root.path() + "/Quillory.app/Contents/Resources/cacert.pem";
    EXPECT_EQ(bundle_resource_folder(app_dir), std::optional<QString>(root.path() + "/Quillory.app/Contents/Resources"));
    EXPECT_EQ(bundle_resource_folder(root.path() + "/bin"), std::nullopt);
    EXPECT_EQ(bundle_resource_folder(root.path() + "/Contents/MacOS"), std::nullopt);

    ScopedEnv unset("SSL_CERT_FILE", nullptr);
    use_shipped_certificates(app_dir);  // no bundle yet
    EXPECT_FALSE(qEnvironmentVariableIsSet("SSL_CERT_FILE"));
    write_file(bundle, "-----BEGIN CERTIFICATE-----\n");
    use_shipped_certificates(root.path() + "/bin");  // unpackaged
    EXPECT_FALSE(qEnvironmentVariableIsSet("SSL_CERT_FILE"));
    use_shipped_certificates(app_dir);
    EXPECT_EQ(qEnvironmentVariable("SSL_CERT_FILE"), bundle);
    {
        ScopedEnv own("SSL_CERT_FILE", "/etc/own.pem");
        use_shipped_certificates(app_dir);
        EXPECT_EQ(qEnvironmentVariable("SSL_CERT_FILE"), "/etc/own.pem");
    }
}
