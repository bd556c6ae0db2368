// Every page of the docs (README.md, and every Markdown file of docs/ and
// its folders) run as its reader would run it: the console sessions with
// their quoted output and exit statuses, the source examples compiled with
// the diagnostics they say. One test per page, so that a failure names its
// page and the other pages still run:
//   build/test/tests/unit_tests --gtest_filter='Docs/DocsPage.*'
// With SCENARIO_BUILDER_UPDATE_DOCS=1 the quotes that no longer match are
// rewritten in the page with what the commands print (docs/quote_update.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "docs/page_run.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kDocs = SCENARIO_BUILDER_DOCS_DIR;
const fs::path kProject = kDocs.parent_path();

// The pages, by their path from the project's folder: README.md, then
// docs/ and its folders in name order.
std::vector<std::string> docs_pages() {
  std::vector<std::string> pages;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kDocs)) {
    if (e.is_regular_file() && e.path().extension() == ".md") {
      pages.push_back(e.path().lexically_relative(kProject).generic_string());
    }
  }
  std::sort(pages.begin(), pages.end());
  pages.insert(pages.begin(), "README.md");
  return pages;
}

std::string read_page(const std::string& page) {
  std::ifstream in(kProject / page, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// docs/line-source.md gives docs_line_source_md.
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

class DocsPage : public ::testing::TestWithParam<std::string> {};

TEST_P(DocsPage, EveryExampleRunsAsTheTextSays) {
  const std::string page = GetParam();
  const std::string text = read_page(page);
  ASSERT_FALSE(text.empty()) << page << " cannot be read";
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty()) << "no scratch folder could be made";
  PageRun run(page, scratch.path(), SCENARIO_BUILDER_PROGRAM, updating_docs());
  run.run(read_fenced_blocks(text));
  if (run.edits().empty()) return;
  // The page is written beside itself and renamed over it when whole, so
  // that a failed write never leaves the committed page cut short.
  const std::filesystem::path target = kProject / page;
  std::filesystem::path written = target;
  written += ".rewriting";
  {
    std::ofstream out(written, std::ios::binary);
    out << rewrite_page(text, run.edits());
    out.close();
    ASSERT_TRUE(out) << page << ": the rewritten page could not be written to " << written;
  }
  std::error_code e;
  std::filesystem::rename(written, target, e);
  ASSERT_FALSE(e) << page << ": the rewritten page could not replace it: " << e.message();
  std::cout << page << ": rewrote " << run.edits().size() << " quote(s)\n";
}

INSTANTIATE_TEST_SUITE_P(Docs, DocsPage, ::testing::ValuesIn(docs_pages()), test_name);

}  // namespace
}  // namespace sb::testing
