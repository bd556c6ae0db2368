// The console sessions of the docs: commands read from a block, run by the
// shell with a small environment, and their output held to the quoted one.
#include "docs/console_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb::testing {
namespace {

TEST(ConsoleSession, CommandsWithTheirOutputStatusAndContinuation) {
  const std::vector<std::string> body = {
      "stray", "$ a  # exit 3", "out 1", "", "out 2", "$ b \\", "  c", "$ d",
  };
  std::optional<std::size_t> stray;
  const std::vector<ConsoleCommand> c = console_commands(body, 10, stray);
  EXPECT_EQ(stray, 10u);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].line, 11u);
  EXPECT_EQ(c[0].expected_status, 3);
  EXPECT_EQ(c[0].expected, (std::vector<std::string>{"out 1", "", "out 2"}));
  EXPECT_EQ(c[0].expected_line, 12u);
  EXPECT_EQ(c[1].text, "b \\\n  c");
  EXPECT_EQ(c[1].expected_line, 17u);
  EXPECT_EQ(c[1].expected_status, 0);
  EXPECT_EQ(c[2].line, 17u);
  EXPECT_TRUE(c[2].expected.empty());
}

TEST(ConsoleSession, OutputHeldToTheQuotedLinesWithEllipses) {
  struct Case {
    std::vector<std::string> expected;
    const char* output;
    const char* difference;  // the start of the words; "" for a match
  };
  const Case cases[] = {
      {{"a", "b"}, "a\nb\n", ""},
      {{"a", "b"}, "a\nb", ""},
      {{"a", "b"}, "a\nc\n", "first difference at output line 2\n  expected: \"b\""},
      {{"a", "b"}, "a\nb\nc\n", "first difference at output line 3\n  expected: (no more"},
      {{"a", "b", "c"}, "a\nb\n", "first difference at output line 3\n  expected: \"c\""},
      {{"a", "...", "z"}, "a\nb\nc\nz\n", ""},
      {{"a", "...", "z"}, "a\nz\n", ""},
      {{"...", "c", "...", "e"}, "a\nb\nc\nd\ne\n", ""},
      {{"...", "e", "...", "c"}, "a\nb\nc\nd\ne\n", "first difference at output line 6"},
      {{"a", "...", "x", "...", "e"}, "a\nb\ne\n", "the lines after a `...` are not found"},
      {{"a", "..."}, "a\nanything\n", ""},
      {{"a", "...", "z"}, "a\nb\n", "first difference at output line 2\n  expected: \"z\""},
  };
  for (const Case& c : cases) {
    const std::string d = output_difference(c.expected, c.output);
    EXPECT_TRUE(d.starts_with(c.difference) && (d.empty() == (*c.difference == '\0')))
        << c.output << "\n"
        << d;
  }
}

// TERM is not in the given environment, so it expands to empty. Both the message on standard error
// and the output of pwd end up in the one output.
TEST(ConsoleSession, RunsInItsFolderWithOnlyItsEnvironment) {
  const std::string folder = ::testing::TempDir();
  const CommandResult r =
      run_shell("pwd; echo \"$HOME|$LC_ALL|$TERM\" >&2; exit 4", folder,
                {"HOME=/nowhere", "LC_ALL=C", "PATH=/usr/bin:/bin"}, std::chrono::seconds(20));
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.output.find("/nowhere|C|\n"), std::string::npos) << r.output;
}

// The one-second limit kills the sleep, so no status is set and the end is given as text.
TEST(ConsoleSession, ACommandThatDoesNotEndIsStopped) {
  const CommandResult r =
      run_shell("sleep 30", ::testing::TempDir(), {"PATH=/usr/bin:/bin"}, std::chrono::seconds(1));
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.ended, "did not end within 1 s");
}

}  // namespace
}  // namespace sb::testing
