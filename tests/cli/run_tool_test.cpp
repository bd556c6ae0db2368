// The command line built from the table of subcommands: each subcommand runs
// its own code, a command line that does not parse is refused with the help
// it needs, --help-all holds every option for the man page, and --version
// names the release, the commit and the licence.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/command_run.h"

namespace sb {
namespace {

using testing::CommandRun;
using testing::option_names;
using testing::Output;
using testing::plain_words;
using testing::subcommand_names;

Output run(std::vector<const char*> arguments) {
  return testing::run_alone(std::move(arguments));
}

// Each row of the table reaches the code of its own subcommand: every
// subcommand but `lsp` (which would wait for its messages) is given a
// command line it refuses or answers in words that only it uses.
TEST(RunTool, EachSubcommandRunsItsOwnCode) {
  const struct {
    std::vector<const char*> arguments;
    int status;
    const char* words;  // the start of what it prints on the error stream, or else on the output
  } cases[] = {
      {{"sources", "-o", "/w"}, exit_status::kUsage, "scenario-builder sources: /w/"},
      {{"check", "linea.txt", "T_1-.txt"},
       exit_status::kUsage,
       "scenario-builder check: cannot tell the scenario identifier"},
      {{"compile", "linea.txt", "T_1-.txt"},
       exit_status::kUsage,
       "scenario-builder compile: cannot tell the scenario identifier"},
      {{"dump", "X_1.txt"}, exit_status::kUsage, "scenario-builder dump: X_1.txt: not the name"},
      {{"diff", "/none/a", "/none/b"}, exit_status::kUsage, "scenario-builder diff: "},
      {{"decompile", "/none/a"}, exit_status::kUsage, "scenario-builder decompile: "},
      {{"plot", "X_1.txt", "-o", "x.svg"},
       exit_status::kUsage,
       "scenario-builder plot: X_1.txt: neither a route file"},
      {{"view", "/none/a", "-o", "x.html"}, exit_status::kUsage, "scenario-builder view: "},
      {{"completion", "bash"}, exit_status::kOk, "# bash completion for scenario-builder"},
  };
  for (const auto& c : cases) {
    CommandRun r;
    r.files.files["/w/BORGOLUCE_linea.txt"] = "an author's own line";
    EXPECT_EQ(r.run(c.arguments), c.status) << c.arguments[0] << "\n" << r.err.str();
    const std::string printed = r.err.str().empty() ? r.out.str() : r.err.str();
    EXPECT_EQ(printed.rfind(c.words, 0), 0u) << c.arguments[0] << ": " << printed;
  }
}

// A command line that does not parse: the reason, then the help of the
// subcommand named, or of the program when none is; nothing on the output.
TEST(RunTool, ACommandLineThatDoesNotParseIsRefusedWithItsHelp) {
  const struct {
    std::vector<const char*> arguments;
    const char* reason;
    const char* help;  // a line of the help that belongs to it alone
  } cases[] = {
      {{"dump"}, "scenario-builder: FILE is required", "Decode a compiled file"},
      {{"check", "a", "b", "--format", "xml"},
       "scenario-builder: --format: ",
       "Report every error and warning"},
      {{"plot", "X_1.dat"}, "scenario-builder: --output is required", "Draw a compiled scenario"},
  };
  for (const auto& c : cases) {
    const Output o = run(c.arguments);
    EXPECT_EQ(o.status, exit_status::kUsage) << c.arguments[0];
    EXPECT_EQ(o.out, "") << c.arguments[0];
    EXPECT_EQ(o.err.rfind(c.reason, 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.help), std::string::npos) << o.err;
  }
}

// A first word that is no subcommand: the nearest subcommand when one is
// near, and the list, in place of the whole help.
TEST(RunTool, AnUnknownSubcommandIsNamedWithTheNearestOne) {
  const char* const kList =
      "The subcommands are: sources, check, compile, dump, diff, decompile, plot, view, "
      "serve, completion, lsp; scenario-builder --help describes them.\n";
  const struct {
    const char* word;
    std::string says;
  } cases[] = {
      {"compil", "scenario-builder: unknown subcommand `compil`; did you mean `compile`?\n"},
      {"veiw", "scenario-builder: unknown subcommand `veiw`; did you mean `view`?\n"},
      {"Dump", "scenario-builder: unknown subcommand `Dump`; did you mean `dump`?\n"},
      {"frobnicate", "scenario-builder: unknown subcommand `frobnicate`\n"},
  };
  for (const auto& c : cases) {
    const Output o = run({c.word, "a", "b"});
    EXPECT_EQ(o.status, exit_status::kUsage) << c.word;
    EXPECT_EQ(o.err, c.says + kList);
    EXPECT_EQ(o.out, "");
  }
}

// An option that takes one of a set of names shows the names alone.
TEST(Help, ShowsTheNamesOfAChoiceAlone) {
  for (const char* command : {"check", "compile"}) {
    const Output o = run({command, "--help"});
    EXPECT_NE(o.out.find("--format {json,sarif,text}"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("->"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("ENUM"), std::string::npos) << o.out;
  }
  EXPECT_EQ(run({"check", "a", "b", "--format", "2"}).status, exit_status::kUsage);
}

// `serve` and `lsp --preview` are in the help and the completion exactly
// where the build has the HTTP server: an editor that reads the help offers
// the preview only where it can start. Without it, each says why.
TEST(Help, ListsTheServerOnlyWhereTheBuildHasIt) {
  const std::vector<std::string> names = subcommand_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "serve"), has_http_server() ? 1 : 0);
  const std::vector<std::string> lsp = option_names(run({"lsp", "--help"}).out);
  EXPECT_EQ(std::count(lsp.begin(), lsp.end(), "--preview"), has_http_server() ? 1 : 0);
  const std::string completion = run({"completion", "bash"}).out;
  EXPECT_EQ(completion.find("\n    serve)\n") != std::string::npos, has_http_server());
  EXPECT_EQ(completion.find("--preview") != std::string::npos, has_http_server());
  if (!has_http_server()) {
    const Output o = run({"serve", "."});
    EXPECT_EQ(o.status, exit_status::kUsage);
    EXPECT_NE(o.err.find("this build has no HTTP server"), std::string::npos) << o.err;
  }
}

// A folder whose one route file is named against the rule has no item file
// to go with it: each subcommand that reads a scenario from a folder refuses
// it by name, and none reads past it.
TEST(RunTool, AFolderWhoseRouteFileIsMisnamedIsRefused) {
  const std::vector<std::vector<const char*>> command_lines = {
      {"decompile", "/d"}, {"diff", "/d", "/d"}, {"view", "/d", "-o", "-"}};
  for (const std::vector<const char*>& arguments : command_lines) {
    CommandRun r;
    r.files.files["/d/foo.dat"] = "x";
    EXPECT_EQ(r.run(arguments), exit_status::kUsage) << arguments[0];
    EXPECT_EQ(r.err.str(), std::string("scenario-builder ") + arguments[0] +
                               ": /d/foo.dat: not the name of a route file (ID_NUM.dat)\n");
    EXPECT_EQ(r.out.str(), "") << arguments[0];
  }
}

TEST(Version, NamesTheReleaseTheCommitAndTheLicence) {
  const Output o = run({"--version"});
  EXPECT_EQ(o.status, exit_status::kOk);
  std::string expected = std::string("scenario-builder ") + SCENARIO_BUILDER_EXPECTED_VERSION;
  if (!std::string(SCENARIO_BUILDER_EXPECTED_COMMIT).empty()) {
    expected += std::string(" (commit ") + SCENARIO_BUILDER_EXPECTED_COMMIT + ")";
  }
  expected += "\nCopyright (c) 2026 the scenario-builder authors; MIT licence\n";
  EXPECT_EQ(o.out, expected);
  EXPECT_TRUE(std::regex_match(o.out, std::regex("scenario-builder [0-9]+\\.[0-9]+\\.[0-9]+"
                                                 "( \\(commit [0-9a-f]{4,40}\\))?\n"
                                                 "Copyright .*; MIT licence\n")))
      << o.out;
}

// The man page is made from --help-all: it must hold every subcommand's options.
TEST(Help, AllListsTheOptionsOfEverySubcommand) {
  const Output all = run({"--help-all"});
  EXPECT_EQ(all.status, exit_status::kOk);
  for (const std::string& name : subcommand_names()) {
    for (const std::string& option : option_names(run({name.c_str(), "--help"}).out))
      EXPECT_NE(all.out.find(option), std::string::npos) << name << " " << option;
  }
}

// In the pseudo-language every text of the help went through the catalogue:
// no English word is left plain but names.
TEST(CommandLineLanguage, EveryTextOfTheHelpGoesThroughTheCatalogue) {
  const Output o = run({"--lang", "pseudo", "--help-all"});
  ASSERT_EQ(o.status, 0);
  std::vector<std::string> names = subcommand_names();
  for (const char* n :
       {"scenario", "LINE", "TRAIN", "FILE", "INPUT", "DIR", "SHELL", "SCENARIO", "A", "B"})
    names.push_back(n);
  const std::vector<std::string> plain = plain_words(o.out, names);
  EXPECT_TRUE(plain.empty()) << plain.front() << " in\n" << o.out;
  // And a bypass would be found: the English help has plain words.
  EXPECT_FALSE(plain_words(run({"--help-all"}).out, names).empty());
}

// What scripts rely on is the same in every language: the exit status, and
// the shell completion's script byte for byte.
TEST(CommandLineLanguage, StatusesAndTheCompletionScriptAreTheSameInEveryLanguage) {
  const std::vector<std::vector<const char*>> command_lines = {
      {"--help"},         {"chek"},
      {"check"},          {"check", "a", "b", "c"},
      {"dump", "--kind"}, {"completion", "bash"}};
  for (const auto& args : command_lines) {
    const Output english = run(args);
    for (const char* code : {"it", "pseudo"}) {
      std::vector<const char*> translated = {"--lang", code};
      translated.insert(translated.end(), args.begin(), args.end());
      const Output other = run(translated);
      EXPECT_EQ(other.status, english.status) << args.front() << " in " << code;
      if (std::string(args.front()) == "completion") {
        EXPECT_EQ(other.out, english.out);
      }
    }
  }
}

TEST(CommandLineLanguage, ItalianIsSpokenWhereTheCommandLineOrTheEnvironmentAsks) {
  const struct {
    std::vector<const char*> args;
    const char* text;  // a line of standard error or output
  } cases[] = {
      {{"--lang", "it", "chek"},
       "scenario-builder: sottocomando sconosciuto `chek`; intendevi `check`?\n"},
      {{"check", "--lang=it"}, "scenario-builder: LINE è obbligatorio\n"},
      {{"--lang", "it", "check", "a", "b", "c"},
       "scenario-builder: Questo argomento non era atteso: c\n"},
      {{"--lang", "it", "check", "--help"}, "Uso: scenario-builder check [OPZIONI] LINE TRAIN\n"},
      {{"--lang", "it", "compile", "--help"}, "  --stop STAZIONE=ARRIVO[/PARTENZA] ...\n"},
  };
  for (const auto& c : cases) {
    const Output o = run(c.args);
    EXPECT_NE((o.err + o.out).find(c.text), std::string::npos) << c.text << "\n" << o.err << o.out;
  }
  // The environment's language, when --lang does not choose another.
  testing::MemoryFileSystem files;
  std::ostringstream out, err;
  const Language italian = *Language::named("it");
  Environment env{files, out, err, italian};
  const char* argv[] = {"scenario-builder", "chek"};
  EXPECT_EQ(run_tool(2, argv, env), 2);
  EXPECT_NE(err.str().find("intendevi"), std::string::npos);
}

TEST(CommandLineLanguage, AnUnknownLanguageIsRefusedWithTheLanguagesSpoken) {
  const Output o = run({"check", "--lang", "fr", "a", "b"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err,
            "scenario-builder: --lang: no language `fr`; the languages are en, it, pseudo\n");
}

}  // namespace
}  // namespace sb
