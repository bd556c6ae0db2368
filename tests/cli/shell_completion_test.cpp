// The bash completion, made from the command line: every subcommand and
// every option that `--help` lists is in the completion, under its own
// subcommand.
#include "cli/shell_completion.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/cell_kinds.h"
#include "support/command_run.h"

namespace sb {
namespace {

using testing::option_names;
using testing::Output;
using testing::run_alone;
using testing::subcommand_names;

// The words that the script offers in the case arm of `command`: "*" is the
// arm before any subcommand.
std::set<std::string> offered(const std::string& script, const std::string& command) {
  // An arm starts at a line of four spaces, the command and ")", and ends at the next ";;" line.
  // If no such end exists, substr runs to the end of the script.
  const std::string head = "\n    " + command + ")\n";
  const auto begin = script.find(head);
  // A missing arm gives an empty set, so every word the caller looks for then fails.
  if (begin == std::string::npos) return {};
  const auto end = script.find("\n      ;;\n", begin);
  const std::string arm = script.substr(begin, end - begin);
  std::set<std::string> words;
  // The plain form: words separated by spaces inside double quotes.
  const std::regex list("compgen -W \"([^\"]*)\"");
  for (auto it = std::sregex_iterator(arm.begin(), arm.end(), list); it != std::sregex_iterator();
       ++it) {
    std::istringstream in((*it)[1].str());
    std::string w;
    while (in >> w) words.insert(w);
  }
  // Values of several words: $'one\ntwo words', one a line.
  const std::regex lines("compgen -W \\$'([^']*)'");
  for (auto it = std::sregex_iterator(arm.begin(), arm.end(), lines); it != std::sregex_iterator();
       ++it) {
    const std::string list_text = (*it)[1].str();
    // The separator is two characters, hence end + 2. When none is left, min gives the size, the
    // last piece runs to the end, and from passes the size. So "a\nb c" gives "a" and "b c".
    for (std::size_t from = 0; from <= list_text.size();) {
      const std::size_t end = std::min(list_text.find("\\n", from), list_text.size());
      words.insert(list_text.substr(from, end - from));
      from = end + 2;
    }
  }
  return words;
}

TEST(BashCompletion, OffersEverySubcommandAfterTheProgramName) {
  const Output script = run_alone({"completion", "bash"});
  ASSERT_EQ(script.status, exit_status::kOk) << script.err;
  const std::vector<std::string> names = subcommand_names();
  ASSERT_FALSE(names.empty());
  // The "*" arm must offer both the subcommands and the program's own options.
  const std::set<std::string> words = offered(script.out, "*");
  for (const std::string& name : names) EXPECT_TRUE(words.count(name)) << "subcommand " << name;
  for (const std::string& option : option_names(run_alone({"--help"}).out))
    EXPECT_TRUE(words.count(option)) << "program option " << option;
}

// Every subcommand's help must list at least one option, and each option must appear in that
// subcommand's own arm.
TEST(BashCompletion, OffersEveryOptionOfEachSubcommand) {
  const std::string script = run_alone({"completion", "bash"}).out;
  for (const std::string& name : subcommand_names()) {
    const Output help = run_alone({name.c_str(), "--help"});
    ASSERT_EQ(help.status, exit_status::kOk) << name;
    const std::vector<std::string> names = option_names(help.out);
    EXPECT_FALSE(names.empty()) << name;
    const std::set<std::string> words = offered(script, name);
    for (const std::string& option : names)
      EXPECT_TRUE(words.count(option)) << "`" << name << " " << option << "` is not completed";
  }
}

// The choice values of --format are offered in the arm of each command that takes it.
TEST(BashCompletion, OffersTheValuesOfAnOptionThatTakesOneOfASet) {
  const std::string script = run_alone({"completion", "bash"}).out;
  for (const char* command : {"check", "compile"}) {
    const std::set<std::string> words = offered(script, command);
    for (const char* format : {"text", "json", "sarif"})
      EXPECT_TRUE(words.count(format)) << command << " --format " << format;
  }
}

// The words after dump --kind come from cell_kind_table, so a kind added there must reach the
// completion.
TEST(BashCompletion, OffersTheKindNamesAfterDumpKind) {
  const std::set<std::string> words = offered(run_alone({"completion", "bash"}).out, "dump");
  for (const CellKindInfo& k : cell_kind_table())
    EXPECT_TRUE(words.count(std::string(k.name))) << "dump --kind " << k.name;
}

// A subcommand or an option that the help hides (a build without the
// HTTP server hides `serve` and `lsp --preview`) is not completed either.
TEST(BashCompletion, LeavesOutWhatTheHelpHides) {
  // A small CLI11 app stands apart from the real program. In CLI11, an empty group hides an option
  // or subcommand from the help.
  CLI::App app{"", "program"};
  CLI::App* shown = app.add_subcommand("shown", "listed");
  bool kept = false;
  bool hidden = false;
  shown->add_flag("--kept", kept, "listed");
  shown->add_flag("--hidden", hidden, "not listed")->group("");
  app.add_subcommand("hidden", "not listed")->group("");
  const std::string script = bash_completion(app);
  EXPECT_EQ(offered(script, "*").count("shown"), 1U);
  EXPECT_EQ(offered(script, "*").count("hidden"), 0U);
  EXPECT_EQ(offered(script, "shown").count("--kept"), 1U);
  EXPECT_EQ(offered(script, "shown").count("--hidden"), 0U);
  // A hidden subcommand gets no case arm at all, not only a place left out of the word lists.
  EXPECT_EQ(script.find("hidden)"), std::string::npos) << script;
}

// Registers _scenario_builder for the program name. The -o filenames option makes bash treat the
// matches as file names when it shows and quotes them.
TEST(BashCompletion, RegistersTheFunctionForTheProgram) {
  const std::string script = run_alone({"completion", "bash"}).out;
  EXPECT_NE(script.find("\ncomplete -o filenames -F _scenario_builder scenario-builder\n"),
            std::string::npos);
}

// An unknown shell is refused with the usage status and prints nothing on the output.
TEST(BashCompletion, KnowsOnlyBash) {
  const Output o = run_alone({"completion", "tcsh"});
  EXPECT_EQ(o.status, exit_status::kUsage);
  EXPECT_TRUE(o.out.empty());
}

}  // namespace
}  // namespace sb
