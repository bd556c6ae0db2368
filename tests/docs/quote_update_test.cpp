// The update mode of the docs test, on a small page run as the docs test
// runs one.
#include "docs/quote_update.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/page_run.h"

namespace sb::testing {
namespace {

// The update mode on a small page: the page as the update leaves it, and the
// failure it still reports (none where it rewrote the quote).
TEST(QuoteUpdate, RewritesOnlyTheQuotesThatCanStillBeMatched) {
  struct Case {
    const char* what;
    std::string block;     // a console block, between two lines of prose
    std::string expected;  // the block once updated
    std::string failure;   // what the failure says, in part; "" for none
  };
  const std::vector<Case> cases = {
      {"a changed line", "```console\n$ printf 'uno\\ndue\\n'\nuno\ntwo\n```\n",
       "```console\n$ printf 'uno\\ndue\\n'\nuno\ndue\n```\n", ""},
      {"an elision kept, the lines around it taken from the output",
       "```console\n$ printf 'testa\\nA\\nB\\ncoda\\n'\nhead\n...\ncoda\n```\n",
       "```console\n$ printf 'testa\\nA\\nB\\ncoda\\n'\ntesta\n...\ncoda\n```\n", ""},
      {"lines between two elisions kept where still printed",
       "```console\n$ printf 'a\\nb\\nc\\nd\\ne\\n'\nx\n...\nc\n...\ny\n```\n",
       "```console\n$ printf 'a\\nb\\nc\\nd\\ne\\n'\na\n...\nc\n...\ne\n```\n", ""},
      {"an indented block in a list, and a matching quote left alone",
       "1. Run:\n\n   ```console\n   $ echo same\n   same\n   $ echo new\n   old\n   ```\n",
       "1. Run:\n\n   ```console\n   $ echo same\n   same\n   $ echo new\n   new\n   ```\n", ""},
      {"an exit status changed", "```console\n$ echo uno; exit 1\none\n```\n",
       "```console\n$ echo uno; exit 1\none\n```\n", "ended with exit 1, expected exit 0"},
      {"lines between elisions no longer printed",
       "```console\n$ printf 'a\\nb\\nc\\n'\na\n...\ngone\n...\nc\n```\n",
       "```console\n$ printf 'a\\nb\\nc\\n'\na\n...\ngone\n...\nc\n```\n",
       "not rewritten: the quoted lines after a `...`, starting with \"gone\", are no longer"},
      {"a printed line that would read as a command", "```console\n$ echo '$ rm x'\nold\n```\n",
       "```console\n$ echo '$ rm x'\nold\n```\n", "output line 1 \"$ rm x\" would read as part"},
      {"a command that prints nothing now", "```console\n$ true\nold\n```\n",
       "```console\n$ true\nold\n```\n", "prints nothing now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = "# Fixture\n\nProse, with `$ echo` in it.\n\n" + c.block + "\nEnd.\n";
    ScratchFolder scratch;
    PageRun run("fixture.md", scratch.path(), SCENARIO_BUILDER_PROGRAM, true);
    const auto run_page = [&] { run.run(read_fenced_blocks(page)); };
    if (c.failure.empty()) {
      run_page();
    } else {
      EXPECT_NONFATAL_FAILURE(run_page(), c.failure);
    }
    EXPECT_EQ(rewrite_page(page, run.edits()),
              "# Fixture\n\nProse, with `$ echo` in it.\n\n" + c.expected + "\nEnd.\n");
  }
}

}  // namespace
}  // namespace sb::testing
