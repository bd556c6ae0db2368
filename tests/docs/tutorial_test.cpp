// The tutorial (docs/tutorial.md) and the example scenario (examples/) are
// one scenario: the files the tutorial's session ends with are the files of
// examples/, byte for byte, and the tutorial compiles them by the command
// that examples/README.md gives, so that neither drifts from the other. The
// docs test runs the tutorial's session; run/example_scenario_test.cpp pins
// what the example compiles to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "docs/markdown_blocks.h"
#include "docs/source_examples.h"
#include "support/golden_files.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTutorial = fs::path(SCENARIO_BUILDER_DOCS_DIR) / "tutorial.md";
const fs::path kExamples = SCENARIO_BUILDER_EXAMPLES_DIR;
constexpr char kReadme[] = "README.md";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each file the tutorial writes, as its last `file=` block leaves it.
std::map<std::string, std::string> tutorial_files() {
  std::map<std::string, std::string> files;
  for (const FencedBlock& b : read_fenced_blocks(read_file(kTutorial)).blocks) {
    if (b.has("file")) files[b.attribute("file")] = joined_lines(b.body);
  }
  return files;
}

TEST(Tutorial, EndsWithTheFilesOfTheExample) {
  const std::map<std::string, std::string> tutorial = tutorial_files();
  std::size_t examples = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(kExamples)) {
    const std::string name = e.path().filename().string();
    if (name == kReadme) continue;
    ++examples;
    const auto it = tutorial.find(name);
    if (it == tutorial.end()) {
      ADD_FAILURE() << "examples/" << name
                    << " is no file of docs/tutorial.md (no block file=" << name << ")";
    } else {
      const std::string example = read_file(e.path());
      EXPECT_TRUE(it->second == example)
          << "docs/tutorial.md's last block file=" << name << " is not examples/" << name
          << " (expected: the example's; actual: the tutorial's): change both alike\n"
          << line_differences(example, it->second);
    }
  }
  for (const auto& [name, text] : tutorial) {
    const bool in_a_folder = name.find('/') != std::string::npos;
    if (!in_a_folder && !fs::exists(kExamples / name))
      ADD_FAILURE() << "docs/tutorial.md writes " << name << ", which examples/ does not hold";
  }
  EXPECT_GE(examples, 3u) << "examples/ should hold the line, train and notes sources";
}

TEST(Tutorial, CompilesTheExampleByTheCommandOfItsReadme) {
  std::istringstream readme(read_file(kExamples / kReadme));
  std::string command;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("$ scenario-builder compile ", 0) == 0) command = line;
  }
  ASSERT_FALSE(command.empty()) << "examples/README.md gives no compile command";
  bool found = false;
  for (const FencedBlock& b : read_fenced_blocks(read_file(kTutorial)).blocks) {
    if (b.kind != "console") continue;
    for (const std::string& line : b.body) found = found || line == command;
  }
  EXPECT_TRUE(found) << "docs/tutorial.md does not compile the example by examples/README.md's "
                     << "command:\n  " << command;
}

}  // namespace
}  // namespace sb::testing
