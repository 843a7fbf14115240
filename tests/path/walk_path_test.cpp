/*
 * Checks that a walk is drawn only if its second reading agrees with its first. measure_walk takes
 * the number of steps, the box and the end from one reader, and draw_measured_walk then reads
 * again from another and holds the steps against that measure. Each table row gives the bytes of
 * both readings, and a row that changed must end with status 1 and an empty output file.
 */
#include "path/walk_path.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace walk {
namespace {

// Returns the whole of a file that has just been written. The rewind is needed both to start at
// the first byte and to allow reading after writing on the same stream.
std::string written_text(std::FILE* file) {
    std::rewind(file);
    std::string all;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) != 0) all.append(block, got);
    return all;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The drawing's two readings, of bytes that changed between them (or not).
struct ReadTwiceCase {
    const char* name;
    std::string first;
    std::string second;
    bool changed;
};

// Most of the changed rows keep part of the measure equal, so that no single figure can give them
// all away. One step of 10 and two steps of 5 share box and end and differ in count; 10 out and 5
// back stays in the box of 10 out and 10 back, but ends at 5.
const ReadTwiceCase kReadTwiceCases[] = {
    {"the same walk", "10,90\n10,0\n10,90\n0,0\n", "10,90\n10,0\n10,90\n0,0\n", false},
    // A point 2^31 units out, on a canvas made for 10: drawn, it would be
    // a stroke some 10^11 pixels long.
    {"a distance swapped for 2^31-1", "10,90\n10,0\n10,90\n0,0\n", "10,90\n2147483647,0\n10,90\n0,0\n", true},
    {"a step more, ending at the same place", "10,0\n0,0\n", "5,0\n5,0\n0,0\n", true},
    {"a step fewer, ending at the same place", "5,0\n5,0\n0,0\n", "10,0\n0,0\n", true},
    {"the same box, another end", "10,0\n10,180\n0,0\n", "10,0\n5,180\n0,0\n", true},
    {"endless steps inside the box", "10,0\n10,180\n0,0\n", "10,0\n10,180\n" + repeated("1,180\n", 100000), true},
};

void PrintTo(const ReadTwiceCase& c, std::ostream* os) { *os << c.name; }

class PathReadTwice : public testing::TestWithParam<ReadTwiceCase> {};

TEST_P(PathReadTwice, DrawsOnlyTheWalkItMeasured) {
    const ReadTwiceCase& c = GetParam();
    WalkMeasure measure;
    StepReader first(c.first);
    ASSERT_EQ(measure_walk("019.dat", first, measure).status, 0);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    StepReader second(c.second);
    const PathRunEnd end = draw_measured_walk("019.dat", second, measure, out);
    const std::string document = written_text(out);
    std::fclose(out);
    if (c.changed) {
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(end.message, "019.dat: changed while it was being read");
        EXPECT_EQ(document, "");
        // It stopped at the first step that differs, not at the data's end.
        EXPECT_LE(second.position().line, 5u);
    } else {
        EXPECT_EQ(end.status, 0) << end.message;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the document begins with the XML declaration.
        EXPECT_EQ(document.rfind("<?xml", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PathReadTwice, testing::ValuesIn(kReadTwiceCases),
                         [](const testing::TestParamInfo<ReadTwiceCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "the same walk" becomes "the_same_walk". Two rows must
                             // not come out alike.
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                                                 (*p >= '0' && *p <= '9')
                                             ? *p
                                             : '_';
                             }
                             return name;
                         });

TEST(PathMeasureWalk, CountsTheStepsAndBoxesEveryPosition) {
    WalkMeasure measure;
    StepReader reader(std::string_view("10,90\n10,90\n20,90\n0,0\n"));
    ASSERT_EQ(measure_walk("019.dat", reader, measure).status, 0);
    // Four lines give three steps, because the closing 0,0 ends the walk and is not counted.
    EXPECT_EQ(measure.steps, 3u);
    EXPECT_TRUE(measure.box.holds(measure.end));
    EXPECT_LT(measure.box.min_x, measure.box.max_x);
    EXPECT_LT(measure.box.min_y, measure.box.max_y);
}

}  // namespace
}  // namespace walk
