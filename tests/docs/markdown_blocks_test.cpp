// The fences of a page as the docs test reads them, and the faults it
// refuses.
#include "docs/markdown_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb::testing {
namespace {

// The page mixes a top-level backtick fence, a tilde fence indented two columns inside a list
// item, an inline code span that opens with four backticks, and a four-backtick fence. Only the
// three real fences read back.
TEST(MarkdownBlocks, FencesWithTheirKindAttributesLinesAndIndentation) {
  const std::string page =
      "# Title\n"
      "\n"
      "```console\n"
      "$ scenario-builder --version\n"
      "```\n"
      "\n"
      "- an item:\n"
      "\n"
      "  ~~~~line-source example=a expect=warning:unknown-keyword\n"
      "  pendnza,  1100,   7\n"
      "  ```\n"
      "  ~~~~\n"
      "\n"
      "Inline ```` ```console ```` is no fence.\n"
      "````train-source frame file=X_1-.txt\n"
      "[generale]\n"
      "````\n";
  const PageBlocks read = read_fenced_blocks(page);
  EXPECT_TRUE(read.faults.empty());
  ASSERT_EQ(read.blocks.size(), 3u);
  EXPECT_EQ(read.blocks[0].kind, "console");
  EXPECT_EQ(read.blocks[0].line, 3u);
  EXPECT_EQ(read.blocks[0].body, std::vector<std::string>{"$ scenario-builder --version"});
  const FencedBlock& item = read.blocks[1];
  EXPECT_EQ(item.kind, "line-source");
  // Words after the kind are KEY=VALUE attributes. The item's two columns of indentation are taken
  // off the body lines.
  EXPECT_EQ(item.attribute("example"), "a");
  EXPECT_EQ(item.attribute("expect"), "warning:unknown-keyword");
  // A shorter fence of the other mark inside stays a line of the block.
  EXPECT_EQ(item.body, (std::vector<std::string>{"pendnza,  1100,   7", "```"}));
  // `frame` stands without a value, so has() tests for it where attribute() would give nothing to
  // compare.
  EXPECT_TRUE(read.blocks[2].has("frame"));
  EXPECT_EQ(read.blocks[2].attribute("file"), "X_1-.txt");
}

TEST(MarkdownBlocks, RefusesWhatTheDocsTestCannotRun) {
  struct Case {
    const char* page;
    std::size_t line;  // of the fault; 0 for none
    const char* what;  // the start of the fault's words
  };
  // Text under an item is a code block only when it is indented four columns past the item's own
  // indentation. A paragraph's continuation line is never a code block. A scenario-builder name
  // inside a quoted string, or at the end of a path argument, is not a command.
  const Case cases[] = {
      {"text\n\n    scenario-builder sources\n", 3, "an indented code block"},
      {"    at the very start\n", 1, "an indented code block"},
      {"- item\n\n      six columns in an item of two\n", 3, "an indented code block"},
      {"- item\n\n  its second paragraph\n", 0, ""},
      {"1. first\n   - inner item\n\n     inner paragraph\n", 0, ""},
      {"a paragraph\n    going on, indented\n", 0, ""},
      {"```\nplain\n```\n", 1, "a fence with no info string"},
      {"```text\nnever closed\n", 1, "a fence that is never closed"},
      {"```sh\napt-get install x && scenario-builder --version\n```\n", 2,
       "a scenario-builder command in a `sh` block"},
      {"```text\n$ scenario-builder check a b\n```\n", 2, "a scenario-builder command"},
      {"```lua\ncmd = { 'scenario-builder', 'lsp' },\n```\n", 0, ""},
      {"```sh\nbash ci/vscode_check.sh build/run/bin/scenario-builder\n```\n", 0, ""},
  };
  for (const Case& c : cases) {
    const PageBlocks read = read_fenced_blocks(c.page);
    if (c.line == 0) {
      EXPECT_TRUE(read.faults.empty()) << c.page << read.faults[0].what;
      continue;
    }
    // An ASSERT here ends the whole test, so the cases after a wrong fault count go unchecked.
    ASSERT_EQ(read.faults.size(), 1u) << c.page;
    EXPECT_EQ(read.faults[0].line, c.line) << c.page;
    EXPECT_TRUE(read.faults[0].what.starts_with(c.what)) << c.page << read.faults[0].what;
  }
}

}  // namespace
}  // namespace sb::testing
