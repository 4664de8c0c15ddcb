// The channel's waiting side, as the command line uses it: every line in order, then the end.
#include "core/jobs/job_channel.h"

#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

using namespace quillory;

TEST(JobChannel, TakeWaitsForEachItemAndEndsOnceClosedAndEmpty) {
    SafeQueue<int> queue;
    std::thread producer([&queue] {
        for (int k = 1; k <= 1000; ++k) queue.put(k);
        queue.close();
    });
    std::vector<int> taken;
    while (std::optional<int> item = queue.take()) taken.push_back(*item);
    producer.join();
    std::vector<int> expected(1000);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(queue.take(), std::nullopt);  // closed stays closed
}

TEST(JobChannel, ItemsPutBeforeClosingAreStillTaken) {
    SafeQueue<int> queue;
    queue.put(7);
    queue.close();
    EXPECT_EQ(queue.take(), 7);
    EXPECT_EQ(queue.take(), std::nullopt);
}

// Code that takes a plain LogFn still passes a job's events on to the code it calls, and a
// count plugs in as a plain callback; a LogFn of lines only takes the lines.
TEST(JobChannel, EventsPassThroughCodeThatOnlyLogsLines) {
    LogQueue queue;
    const LogFn lines_only_hop = queue_logger(queue);
    const JobLog log = lines_only_hop;
    log("asking", LogTag::normal);
    log.waiting("Claude", false);
    const ProgressFn names_arrived = log.progress("names");
    names_arrived(3, 35);
    std::vector<JobEvent> events;
    while (std::optional<JobEvent> event = queue.try_get()) events.push_back(*event);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<LogLine>(events[0]), (LogLine{"asking", LogTag::normal}));
    EXPECT_EQ(std::get<Waiting>(events[1]).service, "Claude");
    EXPECT_FALSE(std::get<Waiting>(events[1]).cancellable);
    EXPECT_EQ(std::get<Progress>(events[2]), (Progress{"names", 3, 35}));

    std::vector<QString> seen;
    const JobLog plain = LogFn([&](const QString& message, LogTag) { seen.push_back(message); });
    plain("a line", LogTag::ok);
    plain.waiting("Gemini");
    plain.progress("names")(1, 2);
    EXPECT_EQ(seen, std::vector<QString>{"a line"});
}
