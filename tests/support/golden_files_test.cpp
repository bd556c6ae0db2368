// The readable differences that a golden file's failure shows.
#include "support/golden_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sb::testing {
namespace {

std::vector<std::string_view> numbered(const std::vector<std::string>& store) {
  return {store.begin(), store.end()};
}

std::vector<std::string> lines_0_to(int n) {
  std::vector<std::string> l;
  for (int i = 0; i < n; ++i) l.push_back("line " + std::to_string(i));
  return l;
}

TEST(GoldenDiff, ChangedInsertedAndMissingLinesAreSeparatePlaces) {
  const std::vector<std::string> a = lines_0_to(20);
  std::vector<std::string> b = a;
  // Hunks are half-open ranges, expected lines first and then actual lines: a changed line covers
  // one line on each side.
  b[3] = "changed";                              // expected 3, actual 3
  // An insertion covers no expected lines, {10, 10}, and the two new actual lines, {10, 12}.
  b.insert(b.begin() + 10, {"new 1", "new 2"});  // after expected 9
  b.erase(b.begin() + 17);                       // expected 15, gone
  const std::vector<Hunk> hunks = hunks_of(numbered(a), numbered(b));
  const std::vector<Hunk> expected = {{3, 4, 3, 4}, {10, 10, 10, 12}, {15, 16, 17, 17}};
  EXPECT_EQ(hunks, expected);
}

TEST(GoldenDiff, EditsAtTheEndsAndNone) {
  const std::vector<std::string> a = lines_0_to(5);
  EXPECT_TRUE(hunks_of(numbered(a), numbered(a)).empty());
  std::vector<std::string> b = a;
  b.insert(b.begin(), "first");
  b.pop_back();
  // The removed last line a[4] gives expected {4, 5}, and actual {5, 5} because "first" shifted
  // the actual lines by one.
  const std::vector<Hunk> expected = {{0, 0, 0, 1}, {4, 5, 5, 5}};
  EXPECT_EQ(hunks_of(numbered(a), numbered(b)), expected);
  EXPECT_EQ(hunks_of({}, numbered(a)), std::vector<Hunk>({{0, 0, 0, 5}}));
}

// Replacing each hunk's expected lines by its actual lines gives the actual
// text back, and no hunk is empty or touches the next.
TEST(GoldenDiff, HunksTurnTheExpectedLinesIntoTheActualOnes) {
  std::uint32_t state = 7;
  // A fixed linear congruential generator, so every round is the same from run to run; its low 8
  // bits are dropped.
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> a, b;
    // Values 0 to 7 over 60 lines repeat often, so the diff has to pick among many equal lines.
    for (int i = 0; i < 60; ++i) a.push_back(std::to_string(next() % 8));
    for (const std::string& line : a) {
      // About one line in ten is dropped and one in ten gets an "x" before it; the others are
      // copied as they are.
      const std::uint32_t r = next() % 10;
      if (r == 0) continue;
      if (r == 1) b.push_back("x");
      b.push_back(line);
    }
    const auto la = numbered(a);
    const auto lb = numbered(b);
    const std::vector<Hunk> hunks = hunks_of(la, lb);
    std::vector<std::string_view> rebuilt;
    std::size_t at = 0;
    for (const Hunk& h : hunks) {
      ASSERT_LE(at, h.expected_from) << "round " << round;
      ASSERT_TRUE(h.expected_from < h.expected_to || h.actual_from < h.actual_to);
      // Every hunk after the first must leave at least one unchanged expected line between it and
      // the one before.
      if (at != 0) {
        ASSERT_LT(at, h.expected_from) << "hunks that touch, round " << round;
      }
      rebuilt.insert(rebuilt.end(), la.begin() + at, la.begin() + h.expected_from);
      rebuilt.insert(rebuilt.end(), lb.begin() + h.actual_from, lb.begin() + h.actual_to);
      at = h.expected_to;
    }
    rebuilt.insert(rebuilt.end(), la.begin() + at, la.end());
    EXPECT_EQ(rebuilt, lb) << "round " << round;
  }
}

// With only "end" in common, one hunk over the first 1500 lines on each side is expected, not many
// small ones.
TEST(GoldenDiff, TextsWithLittleInCommonAreOnePlace) {
  std::vector<std::string> a, b;
  for (int i = 0; i < 1500; ++i) {
    a.push_back("a" + std::to_string(i));
    b.push_back("b" + std::to_string(i));
  }
  a.push_back("end");
  b.push_back("end");
  EXPECT_EQ(hunks_of(numbered(a), numbered(b)), std::vector<Hunk>({{0, 1500, 0, 1500}}));
}

TEST(GoldenDiff, MessageShowsEachPlaceWithItsLineNumbersAndTheHeader) {
  // Only the third line differs; the message numbers it 3, from 1, and shows the first line as the
  // header.
  const std::string expected = "cella  genere\n    0       0\n    1       1\n    2       2\n";
  const std::string actual = "cella  genere\n    0       0\n    1       7\n    2       2\n";
  EXPECT_EQ(line_differences(expected, actual),
            "1 place differs; 4 lines expected, 4 in this run.\n"
            "  header    : cella  genere\n"
            "  expected 3:     1       1\n"
            "  actual   3:     1       7\n");
  EXPECT_EQ(line_differences("a\nb\n", "a\n"),
            "1 place differs; 2 lines expected, 1 in this run.\n"
            "  header    : a\n"
            "  missing in this run, after its line 1:\n"
            "  expected 2: b\n");
  // A missing final newline leaves every line equal, so no place is counted and a note on the line
  // ending is shown instead.
  EXPECT_EQ(line_differences("a\n", "a"),
            "0 places differ; 1 lines expected, 1 in this run.\n"
            "  (the lines are the same: the texts differ only in the end of the last line)\n");
}
}  // namespace
}  // namespace sb::testing
