// The command line built from the table of subcommands: each subcommand runs
// its own code, a command line that does not parse is refused with the help
// it needs, --help-all holds every option for the man page, and --version
// names the release, the commit and the licence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <system_error>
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

// The failures the commands report themselves, each on a file system in
// memory set up for it: a file missing, unreadable or unwritable, an
// author's file that would be replaced, a damaged or empty compiled file, a
// name that says no kind of file, a folder with no scenario, an option's
// value refused. `prepare` runs before the command.
struct Failure {
  const char* name;
  std::function<void(CommandRun&)> prepare;
  std::vector<const char*> args;
};

// The built-in sources written into `w`, the file system's log then left
// where the next operation is the command's.
void with_sources(CommandRun& c) {
  c.run({"sources", "-o", "w"});
}

// The next operation that can fail, and every one after it, fails with `e`.
std::function<void(CommandRun&)> failing_from_now_on(std::errc e) {
  return [e](CommandRun& c) {
    with_sources(c);
    c.files.fail_at = static_cast<int>(c.files.log.size()) + 1;
    c.files.fail_from_then_on = true;
    c.files.fail_with = e;
  };
}

const std::vector<Failure>& failures() {
  static const std::vector<Failure> kFailures = {
      {"missing", [](CommandRun&) {}, {"check", "w/X_linea.txt", "w/X_1-.txt"}},
      {"unreadable",
       failing_from_now_on(std::errc::permission_denied),
       {"check", "w/BORGOLUCE_linea.txt", "w/BORGOLUCE_5127-.txt"}},
      {"unwritable", failing_from_now_on(std::errc::no_space_on_device), {"sources", "-o", "out"}},
      {"replaced", with_sources, {"sources", "-o", "w"}},
      {"damaged",
       [](CommandRun& c) {
         c.files.files["c/X_1.dat"] = "12345";
         c.files.files["c/X_1.sim"] = "x";
       },
       {"decompile", "c", "--check"}},
      {"empty",
       [](CommandRun& c) {
         c.files.files["c/X_1.dat"] = "";
         c.files.files["c/X_1.sim"] = "x";
       },
       {"view", "c", "-o", "page.html"}},
      {"file name", [](CommandRun&) {}, {"dump", "X_1.txt"}},
      {"no scenario", [](CommandRun&) {}, {"decompile", "nowhere"}},
      {"option",
       with_sources,
       {"compile", "w/BORGOLUCE_linea.txt", "w/BORGOLUCE_5127-.txt", "--stop", "PIANVERDE"}},
      {"station",
       with_sources,
       {"compile", "w/BORGOLUCE_linea.txt", "w/BORGOLUCE_5127-.txt", "-o", "out", "--stop",
        "PIANVERDA=7.58"}},
      {"identity", [](CommandRun&) {}, {"compile", "linea.txt", "T_1-.txt"}},
  };
  return kFailures;
}

struct Said {
  int status;
  std::string err;
};

Said fail_in(const Failure& f, const char* language) {
  CommandRun c;
  f.prepare(c);
  c.err.str("");
  std::vector<const char*> args = {"--lang", language};
  args.insert(args.end(), f.args.begin(), f.args.end());
  const int status = c.run(args);
  return {status, c.err.str()};
}

// A text without its paths and file names (a word with a dot or a slash
// inside), which stay as they are in every language.
std::string without_paths(const std::string& text) {
  static const std::regex kPath("[A-Za-z0-9_-]*(?:[./][A-Za-z0-9_-]+)+");
  return std::regex_replace(text, kPath, " ");
}

// In the pseudo-language every word the commands say of a failure went
// through the catalogue, the exit status is the English one, and the lines
// stand as they stand in English.
TEST(CommandLineLanguage, InThePseudoLanguageEveryFailureOfTheCommandsGoesThroughTheCatalogue) {
  std::vector<std::string> names = subcommand_names();
  for (const char* n : {"scenario", "FILE", "PIANVERDE", "PIANVERDA", "nowhere", "stazione"})
    names.push_back(n);
  for (const Failure& f : failures()) {
    const Said english = fail_in(f, "en");
    const Said pseudo = fail_in(f, "pseudo");
    EXPECT_NE(english.status, 0) << f.name;
    EXPECT_EQ(pseudo.status, english.status) << f.name;
    EXPECT_EQ(std::count(pseudo.err.begin(), pseudo.err.end(), '\n'),
              std::count(english.err.begin(), english.err.end(), '\n'))
        << f.name << "\n"
        << pseudo.err;
    const std::vector<std::string> plain = plain_words(without_paths(pseudo.err), names);
    EXPECT_TRUE(plain.empty()) << f.name << ": " << plain.front() << " in\n" << pseudo.err;
    // And a bypass would be found: the English has plain words.
    EXPECT_FALSE(plain_words(without_paths(english.err), names).empty()) << f.name;
  }
}

// The same failures as an Italian author reads them.
TEST(CommandLineLanguage, TheCommandsFailuresReadInItalian) {
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"missing",
       "scenario-builder check: impossibile leggere w/X_linea.txt: File o cartella "
       "inesistente\n"},
      {"unreadable",
       "scenario-builder check: impossibile leggere w/BORGOLUCE_linea.txt: Permesso negato\n"},
      {"unwritable",
       "scenario-builder sources: impossibile scrivere out/BORGOLUCE_linea.txt: Spazio esaurito "
       "sul disco\n"},
      {"replaced",
       "scenario-builder sources: w/BORGOLUCE_linea.txt esiste già, la sorgente di linea di uno "
       "scenario; resta com'è: dai --force per sostituire il file, o scrivi altrove con -o\n"},
      {"damaged",
       "scenario-builder decompile: c/X_1.dat: non è un file di percorso valido: record 0, "
       "scostamento in byte 0: la dimensione 5 non è un multiplo di 15: l'ultimo record ha 5 "
       "byte\n"},
      {"empty",
       "scenario-builder view: c/X_1.dat: il file è vuoto (0 byte), ma un file di percorso non "
       "lo è mai: compila di nuovo le sorgenti\n"},
      {"file name", "scenario-builder dump: X_1.txt: non è il nome di un file compilato\n"},
      {"option",
       "scenario-builder compile: --stop: \"PIANVERDE\" non è nella forma "
       "STAZIONE=ARRIVO[/PARTENZA], per esempio PIANVERDE=7.58/8.06\n"},
      {"station",
       "scenario-builder compile: --stop: nessuna stazione della sorgente del treno si chiama "
       "\"PIANVERDA\" (una stazione si nomina come la scrive la sua riga `stazione`); intendevi "
       "\"PIANVERDE\"? Non è stato scritto alcun file\n"},
  };
  for (const auto& c : cases) {
    const auto f = std::find_if(failures().begin(), failures().end(),
                                [&](const Failure& x) { return std::string(x.name) == c.name; });
    ASSERT_NE(f, failures().end()) << c.name;
    const Said italian = fail_in(*f, "it");
    EXPECT_EQ(italian.status, fail_in(*f, "en").status) << c.name;
    EXPECT_NE(italian.err.find(c.line), std::string::npos) << c.line << "\n" << italian.err;
  }
}

}  // namespace
}  // namespace sb
