/*
 * Lowers the calling thread's timer slack and later restores it, so an object must be destroyed on
 * the thread that made it.
 */
#include "platform/fine_sleeps.hpp"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace walk {

FineSleeps::FineSleeps() {
#if defined(__linux__)
    const int previous = prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL);
    // The slack is 1 because 0 would select the thread's default instead.
    if (previous >= 0 && prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0) {
        previous_slack_ = static_cast<unsigned long>(previous);
        fine_ = true;
    }
#endif
}

FineSleeps::~FineSleeps() {
#if defined(__linux__)
    if (fine_) prctl(PR_SET_TIMERSLACK, previous_slack_, 0UL, 0UL, 0UL);
#endif
}

}  // namespace walk
