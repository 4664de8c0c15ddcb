// What the output pane shows of one poll's events: every line while there are few; past the
// first LINES_PER_POLL, plain lines counted in one line where they stood, warnings and the
// closing lines kept, other events untouched.
#include "app/log_batch.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <string>

using namespace quillory;
using namespace quillory::ui;

namespace {

std::deque<JobEvent> lines(int n, LogTag tag = LogTag::ok) {
    std::deque<JobEvent> batch;
    for (int i = 1; i <= n; ++i) batch.push_back(LogLine{QStringLiteral("line %1").arg(i), tag});
    return batch;
}

// "tag|text" for lines, "progress d/t" for counts.
std::vector<std::string> described(const std::vector<JobEvent>& events) {
    std::vector<std::string> out;
    for (const JobEvent& e : events) {
        if (const auto* l = std::get_if<LogLine>(&e))
            out.push_back((log_tag_text(l->tag) + QLatin1Char('|') + l->message).toStdString());
        else if (const auto* p = std::get_if<Progress>(&e))
            out.push_back("progress " + std::to_string(p->done) + "/" + std::to_string(p->total));
        else
            out.push_back("waiting");
    }
    return out;
}

}  // namespace

TEST(LogBatch, AFewLinesShowAsTheyCame) {
    std::deque<JobEvent> batch = lines(LINES_PER_POLL + TAIL_LINES);
    batch.push_back(Progress{QStringLiteral("names"), 3, 9});
    const std::vector<std::string> shown = described(shown_events(batch));
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(LINES_PER_POLL + TAIL_LINES + 1));
    EXPECT_EQ(shown.front(), "ok|line 1");
    EXPECT_EQ(shown.back(), "progress 3/9");
}

TEST(LogBatch, AFloodIsCountedWhereItStoodAndWarningsAndTheEndStay) {
    const int total = 100'000;
    std::deque<JobEvent> batch = lines(total);
    // A warning and a count deep in the flood, and the closing lines at its end.
    std::get<LogLine>(batch[50'000]).tag = LogTag::warn;
    batch.insert(batch.begin() + 60'000, Progress{QStringLiteral("links"), 1, 2});
    std::get<LogLine>(batch.back()).tag = LogTag::path;
    const std::vector<std::string> shown = described(shown_events(batch));

    std::vector<std::string> expected;
    for (int i = 1; i <= LINES_PER_POLL; ++i) expected.push_back("ok|line " + std::to_string(i));
    expected.push_back("normal|… " + QLocale(QLocale::English).toString(50'000 - LINES_PER_POLL).toStdString() + " more lines");
    expected.push_back("warn|line 50001");
    // A count changes no line of the pane: the lines on either side of it are one run.
    expected.push_back("progress 1/2");
    expected.push_back("normal|… " + QLocale(QLocale::English).toString(total - 50'001 - TAIL_LINES).toStdString() + " more lines");
    for (int i = total - TAIL_LINES + 1; i < total; ++i) expected.push_back("ok|line " + std::to_string(i));
    expected.push_back("path|line 100000");
    EXPECT_EQ(shown, expected);
}
