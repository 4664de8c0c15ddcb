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
