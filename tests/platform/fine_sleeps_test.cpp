#include "platform/fine_sleeps.hpp"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/prctl.h>
#endif

namespace walk {
namespace {

#if defined(__linux__)
long timer_slack() { return prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL); }

// The slack is a nanosecond while a FineSleeps lives, for the thread that
// made it and for a thread started meanwhile (the walk's worker), and is
// the old one again after, even when the old one was not the default.
TEST(FineSleeps, SetsTheSlackForItsThreadAndThoseItStartsAndRestoresIt) {
    // Recent kernels keep no slack for a real-time thread (chrt), whatever
    // it asks: there is nothing to see.
    const int policy = sched_getscheduler(0);
    if (policy == SCHED_FIFO || policy == SCHED_RR) GTEST_SKIP() << "a real-time thread has no timer slack";
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 70000UL, 0UL, 0UL, 0UL), 0);
    {
        const FineSleeps fine_sleeps;
        EXPECT_TRUE(fine_sleeps.fine());
        EXPECT_EQ(timer_slack(), 1);
        long started_thread_slack = -1;
        std::thread worker([&] { started_thread_slack = timer_slack(); });
        worker.join();
        EXPECT_EQ(started_thread_slack, 1);
    }
    EXPECT_EQ(timer_slack(), 70000);
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL), 0);  // back to this thread's default
}
#else
TEST(FineSleeps, SaysSleepsAreNotFineWhereItCannotMakeThemSo) {
    const FineSleeps fine_sleeps;
    EXPECT_FALSE(fine_sleeps.fine());
}
#endif

}  // namespace
}  // namespace walk
