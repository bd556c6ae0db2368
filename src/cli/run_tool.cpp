// The command line of the authors' tools, built from one table of
// subcommands: each row names a subcommand, gives its line of help, adds its
// options and runs it. A subcommand's options and code are in its own file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

#ifndef SCENARIO_BUILDER_VERSION
#define SCENARIO_BUILDER_VERSION "0.0.0"
#endif

// "scenario-builder 0.1.0", with "(commit 1a2b3c4)" after it when the
// program was built from a git checkout.
#ifdef SCENARIO_BUILDER_COMMIT
#define SCENARIO_BUILDER_VERSION_TEXT \
  "scenario-builder " SCENARIO_BUILDER_VERSION " (commit " SCENARIO_BUILDER_COMMIT ")"
#else
#define SCENARIO_BUILDER_VERSION_TEXT "scenario-builder " SCENARIO_BUILDER_VERSION
#endif

namespace sb {

namespace {

// The options of every subcommand, as the command line is parsed into them;
// only those of the subcommand named are read.
struct ToolOptions {
  SourcesOptions sources;
  CheckOptions check;
  CompileOptions compile;
  DumpOptions dump;
  DiffOptions diff;
  DecompileOptions decompile;
  PlotOptions plot;
  ViewOptions view;
  ServeOptions serve;
  LspOptions lsp;
  CompletionOptions completion;
};

struct Subcommand {
  const char* name;
  const char* help;  // its line in --help
  void (*add_options)(CLI::App& command, ToolOptions& options);
  int (*run)(const ToolOptions& options, Environment& env);
};

// The subcommands, in the order of --help and of the shell completion.
const Subcommand kSubcommands[] = {
    {"sources", "Write the built-in line and train sources, as a starting point for authors",
     [](CLI::App& c, ToolOptions& o) { add_sources_options(c, o.sources); },
     [](const ToolOptions& o, Environment& env) { return sources_command(o.sources, env); }},
    {"check", "Report every error and warning of a line source and a train source; writes nothing",
     [](CLI::App& c, ToolOptions& o) { add_check_options(c, o.check); },
     [](const ToolOptions& o, Environment& env) { return check_command(o.check, env); }},
    {"compile", "Compile a line source and a train source into the three compiled files",
     [](CLI::App& c, ToolOptions& o) { add_compile_options(c, o.compile); },
     [](const ToolOptions& o, Environment& env) { return compile_command(o.compile, env); }},
    {"dump", "Decode a compiled file (route .dat, item .sim or track plan _linea.dat)",
     [](CLI::App& c, ToolOptions& o) { add_dump_options(c, o.dump); },
     [](const ToolOptions& o, Environment& env) { return dump_command(o.dump, env); }},
    {"diff",
     "Say what changed between two compiled scenarios (exit status 0 same, 1 different, 2 or "
     "more on trouble)",
     [](CLI::App& c, ToolOptions& o) { add_diff_options(c, o.diff); },
     [](const ToolOptions& o, Environment& env) { return diff_command(o.diff, env); }},
    {"decompile",
     "Write the line and train sources of a compiled scenario, and check that they compile to "
     "the same bytes (exit status 0 same, 1 different, 2 or more on trouble)",
     [](CLI::App& c, ToolOptions& o) { add_decompile_options(c, o.decompile); },
     [](const ToolOptions& o, Environment& env) { return decompile_command(o.decompile, env); }},
    {"plot",
     "Draw a compiled scenario: the plan of the line, its profile and the time-distance graph, "
     "as SVG",
     [](CLI::App& c, ToolOptions& o) { add_plot_options(c, o.plot); },
     [](const ToolOptions& o, Environment& env) { return plot_command(o.plot, env); }},
    {"view",
     "Write a compiled scenario as one self-contained HTML page: plan, profile and timetable "
     "graph, with zoom, tooltips and a station search",
     [](CLI::App& c, ToolOptions& o) { add_view_options(c, o.view); },
     [](const ToolOptions& o, Environment& env) { return view_command(o.view, env); }},
    {"serve",
     "Serve the live preview of a scenario's folder: the viewer's page, redrawn at every save of "
     "the sources, with their errors along the line",
     [](CLI::App& c, ToolOptions& o) { add_serve_options(c, o.serve); },
     [](const ToolOptions& o, Environment& env) { return serve_command(o.serve, env); }},
    {"completion", "Print the shell completion script for scenario-builder (bash)",
     [](CLI::App& c, ToolOptions& o) { add_completion_options(c, o.completion); },
     [](const ToolOptions& o, Environment& env) { return completion_command(o.completion, env); }},
    {"lsp", "Serve the Language Server Protocol on standard input and output, for editors",
     [](CLI::App& c, ToolOptions& o) { add_lsp_options(c, o.lsp); },
     [](const ToolOptions& o, Environment& env) { return lsp_command(o.lsp, std::cin, env); }},
};

// The number of single-letter edits that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A first word that names no subcommand is refused with the one it was most
// likely meant to be, and the list, rather than the whole help. True after
// the message; false for a subcommand or an option.
bool refuse_unknown_subcommand(int argc, const char* const* argv, Environment& env) {
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string_view word = argv[1];
  const Subcommand* nearest = nullptr;
  std::size_t nearest_distance = 3;  // a word further away suggests nothing
  for (const Subcommand& s : kSubcommands) {
    if (word == s.name) return false;
    const std::size_t distance = edit_distance(word, s.name);
    if (distance < nearest_distance) {
      nearest = &s;
      nearest_distance = distance;
    }
  }
  env.err << "scenario-builder: unknown subcommand `" << word << "`";
  if (nearest != nullptr) env.err << "; did you mean `" << nearest->name << "`?";
  env.err << "\nThe subcommands are";
  for (const Subcommand& s : kSubcommands) env.err << (&s == kSubcommands ? ": " : ", ") << s.name;
  env.err << "; scenario-builder --help describes them.\n";
  return true;
}

// Parses the command line into the options. A request for help or for the
// version is answered, and a command line that does not parse is refused
// with the help of its subcommand: both give the exit status. Nothing when
// a subcommand is to run.
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, Environment& env) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    env.out << app.help();
    return exit_status::kOk;
  } catch (const CLI::CallForAllHelp&) {
    env.out << app.help("", CLI::AppFormatMode::All);
    return exit_status::kOk;
  } catch (const CLI::CallForVersion&) {
    env.out << app.version() << "\n";
    return exit_status::kOk;
  } catch (const CLI::ParseError& e) {
    env.err << "scenario-builder: " << e.what() << "\n";
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : app.get_subcommands()) sub = s;
    env.err << (sub != nullptr ? sub->help() : app.help());
    return exit_status::kUsage;
  }
  return std::nullopt;
}

}  // namespace

int run_tool(int argc, const char* const* argv, Environment& env) {
  CLI::App app{
      "Builds a scenario for the train-driving simulator.\n"
      "With no arguments: the one-shot run, which writes the built-in scenario next to the "
      "program.",
      "scenario-builder"};
  app.set_version_flag("--version",
                       SCENARIO_BUILDER_VERSION_TEXT
                       "\nCopyright (c) 2026 the scenario-builder authors; MIT licence",
                       "Print the version and the commit the program was built from, and exit");
  app.set_help_all_flag("--help-all", "Print the help of every subcommand and exit");
  app.require_subcommand(1);
  app.footer(
      "Your files are kept: no command replaces a file that it reads, nor a source, a compiled "
      "file or a crew document of a scenario, unless given --force (compile replaces the "
      "compiled files it writes, and never its sources); it names the file and exits with 2.\n"
      "Exit statuses: 0 done; 1 errors in the scenario (diff, decompile: a difference); 2 a "
      "usage error; 3 a fatal check of compile (1250, 1251); 4 a file that cannot be read or "
      "written, or a compiled file that is empty or damaged.\n");

  ToolOptions options;
  for (const Subcommand& s : kSubcommands)
    s.add_options(*app.add_subcommand(s.name, s.help), options);

  if (refuse_unknown_subcommand(argc, argv, env)) return exit_status::kUsage;
  if (const std::optional<int> answered = parse(app, argc, argv, env)) return *answered;
  for (const Subcommand& s : kSubcommands) {
    if (app.got_subcommand(s.name)) return s.run(options, env);
  }
  return exit_status::kUsage;  // not reached: the parse requires one subcommand
}

}  // namespace sb
