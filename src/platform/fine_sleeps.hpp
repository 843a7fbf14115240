#pragma once

namespace walk {

// Short sleeps that wake close to their time. On Linux a thread's sleep
// may end as much as its timer slack late, 50 microseconds unless set; a
// FineSleeps sets the slack of the thread that makes it to one nanosecond
// for as long as it lives, and restores it after, and the threads started
// meanwhile inherit it. Elsewhere it does nothing, and fine() says so.
class FineSleeps {
public:
    FineSleeps();
    ~FineSleeps();
    FineSleeps(const FineSleeps&) = delete;
    FineSleeps& operator=(const FineSleeps&) = delete;

    bool fine() const { return fine_; }

private:
    unsigned long previous_slack_ = 0;
    bool fine_ = false;
};

}  // namespace walk
