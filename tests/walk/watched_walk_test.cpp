/*
 * Checks that follow_steps_watched hands its callback the same steps as a plain loop over the same
 * text, and stops the same way. difference_from_plain_steps runs a text through both, then through
 * follow_steps and the reference walk, and returns the first disagreement as a message, so the
 * tests expect an empty string. Generated records and shared examples go through it; the last test
 * pins headings and numbers by hand.
 */
#include "walk/watched_walk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/report.hpp"
#include "support/plain_walk.hpp"

namespace walk {
namespace {

using reference::same_position;

// The steps as the obvious walk takes them: a record at a time through
// next_step, each direction computed afresh (the plain walk of
// support/plain_walk.hpp, one step at a time).
std::vector<WalkedStep> plain_steps(const std::string& text, StepResult& stop) {
    StepReader reader{std::string_view(text)};
    std::vector<WalkedStep> steps;
    WalkedStep step;
    step.heading = kStartHeading;
    for (;;) {
        StepRecord record;
        stop = reader.next_step(record);
        // The status is tested first because record means something only when one was read. A
        // terminator ends the walk without becoming a step, and stop then still says
        // StepStatus::record, which the caller compares with the watched walk's.
        if (stop.status != StepStatus::record || is_terminator(record)) return steps;
        step.number += 1;
        step.record = record;
        step.position = take_step(step.position, step.heading, record.distance);
        steps.push_back(step);
        // Turned after the push, so each stored step keeps the heading it was walked along.
        step.heading = turn_clockwise(step.heading, record.turn);
    }
}

// Empty when the watched walk shows every step the plain walk takes, to
// the bit, and ends as follow_steps and the plain walk do.
std::string difference_from_plain_steps(const std::string& text) {
    StepResult want_stop;
    const std::vector<WalkedStep> want = plain_steps(text, want_stop);
    std::vector<WalkedStep> got;
    auto keep = [&got](const WalkedStep& step) { got.push_back(step); };
    StepReader reader{std::string_view(text)};
    const WalkOutcome outcome = follow_steps_watched(reader, keep);
    // The sizes must match first, since the loop below indexes want by got's length.
    if (got.size() != want.size()) {
        return std::to_string(got.size()) + " steps shown, the plain walk took " + std::to_string(want.size());
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const WalkedStep& g = got[i];
        const WalkedStep& w = want[i];
        if (g.number != w.number || g.heading != w.heading || g.record.distance != w.record.distance ||
            g.record.turn != w.record.turn || !same_position(g.position, w.position)) {
            return "step " + std::to_string(i + 1) + " differs";
        }
    }
    StepReader again{std::string_view(text)};
    const WalkOutcome whole = follow_steps(again);
    if (outcome.stop.status != want_stop.status || !(outcome.stop.where == want_stop.where) ||
        outcome.stop.status != whole.stop.status || !same_position(outcome.position, whole.position) ||
        !same_position(outcome.position, reference::plain_walk_of_text(text).position)) {
        return "ends unlike follow_steps";
    }
    // The loop has matched got to want, so want's last step stands for the last one shown; back()
    // needs a non-empty vector.
    if (!want.empty() && !(want.back().position == outcome.position)) return "the outcome is not the last step";
    return {};
}

// Records of the usual form; `turn_of(i)` picks the turns, so that the
// headings stay in the cache's band or leave it.
template <typename TurnOf>
std::string records(int count, TurnOf turn_of) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Distances run from 1 (i = 0) to 1000 (i = 27), so no generated record is 0,0 and ends
        // the walk before the chosen ending.
        text += std::to_string((i * 37) % 1000 + 1) + "," + std::to_string(turn_of(i)) + "\n";
    }
    return text;
}

TEST(WatchedWalk, ShowsEveryStepOfThePlainWalkAcrossTheCachesStart) {
    // The turns cancel over every nine records, so from 90 the headings stay between -180 and 270.
    auto quarter_turns = [](int i) { return (i * 53 % 9 - 4) * 45; };
    // Multiplied unsigned so that the product wraps instead of overflowing int: i = 1 gives
    // -1640531535.
    auto far_turns = [](int i) { return static_cast<int>(static_cast<std::uint32_t>(i) * 2654435761u); };
    const char* const kEndings[] = {"0,0\n", "0,0", "0,0\n5,5\n", "5 ,5\n0,0\n", "", "1,\r\n2\n0,0\n"};
    for (int count : {0, 1, 255, 256, 257, 3000}) {
        for (const char* ending : kEndings) {
            EXPECT_EQ(difference_from_plain_steps(records(count, quarter_turns) + ending), "")
                << count << " records, then \"" << ending << "\"";
            EXPECT_EQ(difference_from_plain_steps(records(count, far_turns) + ending), "")
                << count << " far-turning records, then \"" << ending << "\"";
        }
    }
}

struct ExampleWalk {
    const char* name;
    const char* file;
    const char* printed;
};

// Each EXAMPLE_WALK entry in the included list expands to one initializer, so the macro must be
// defined before the include.
const ExampleWalk kExampleWalks[] = {
#define EXAMPLE_WALK(name, file, printed) {name, file, printed},
#include "support/example_walks.def"
#undef EXAMPLE_WALK
};

TEST(WatchedWalk, TheLastStepOfEachExampleIsWhatWalkPrints) {
    for (const ExampleWalk& example : kExampleWalks) {
        Position last;
        auto keep_last = [&last](const WalkedStep& step) { last = step.position; };
        StepReader reader{std::string_view(example.file)};
        ASSERT_TRUE(follow_steps_watched(reader, keep_last).completed()) << example.name;
        EXPECT_EQ(format_report(last), example.printed) << example.name;
        EXPECT_EQ(difference_from_plain_steps(example.file), "") << example.name;
    }
}

TEST(WatchedWalk, ShowsTheHeadingBeforeTheTurnAndCountsFromOne) {
    std::vector<WalkedStep> got;
    auto keep = [&got](const WalkedStep& step) { got.push_back(step); };
    // -4294967386 + 2^32 = -90, which turns heading 0 back to 90. 0,7 is still a step because its
    // turn is not zero; 0,0 ends the walk, so 9,9 is not shown and three steps remain.
    const std::string text = "10,90\r\n  5,-4294967386\n0,7\n0,0\n9,9\n";
    StepReader reader{std::string_view(text)};
    ASSERT_TRUE(follow_steps_watched(reader, keep).completed());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].number, 1u);
    EXPECT_EQ(got[0].heading, 90);
    EXPECT_EQ(got[1].heading, 0);
    EXPECT_EQ(got[1].record.turn, -90);  // read modulo 2^32
    EXPECT_EQ(got[2].heading, 90);
    EXPECT_EQ(got[2].record.distance, 0);
    EXPECT_EQ(got[2].position, got[1].position);  // a turn in place moves nowhere
}

}  // namespace
}  // namespace walk
