#include "platform/WorkerPriority.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

// A worker in the idle class is preempted as soon as the GUI thread wakes;
// with only a raised nice value the GUI thread waited out the worker's slice.
TEST(WorkerPriorityTest, WorkerGoesToTheIdleClassAndNoOtherThreadDoes)
{
    const int callerPolicy = sched_getscheduler(0);
    int workerPolicy = -1;
    int secondCall = -1;
    std::thread([&] {
        platform::yieldToTheGuiThread();
        workerPolicy = sched_getscheduler(0);
        platform::yieldToTheGuiThread();
        secondCall = sched_getscheduler(0);
    }).join();
    EXPECT_EQ(workerPolicy, SCHED_IDLE);
    EXPECT_EQ(secondCall, SCHED_IDLE);
    EXPECT_EQ(sched_getscheduler(0), callerPolicy);
}
