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
    {"sources", N_("Write the built-in line and train sources, as a starting point for authors"),
     [](CLI::App& c, ToolOptions& o) { add_sources_options(c, o.sources); },
     [](const ToolOptions& o, Environment& env) { return sources_command(o.sources, env); }},
    {"check",
     N_("Report every error and warning of a line source and a train source; writes nothing"),
     [](CLI::App& c, ToolOptions& o) { add_check_options(c, o.check); },
     [](const ToolOptions& o, Environment& env) { return check_command(o.check, env); }},
    {"compile", N_("Compile a line source and a train source into the three compiled files"),
     [](CLI::App& c, ToolOptions& o) { add_compile_options(c, o.compile); },
     [](const ToolOptions& o, Environment& env) { return compile_command(o.compile, env); }},
    {"dump", N_("Decode a compiled file (route .dat, item .sim or track plan _linea.dat)"),
     [](CLI::App& c, ToolOptions& o) { add_dump_options(c, o.dump); },
     [](const ToolOptions& o, Environment& env) { return dump_command(o.dump, env); }},
    {"diff",
     N_("Say what changed between two compiled scenarios (exit status 0 same, 1 different, 2 or "
        "more on trouble)"),
     [](CLI::App& c, ToolOptions& o) { add_diff_options(c, o.diff); },
     [](const ToolOptions& o, Environment& env) { return diff_command(o.diff, env); }},
    {"decompile",
     N_("Write the line and train sources of a compiled scenario, and check that they compile to "
        "the same bytes (exit status 0 same, 1 different, 2 or more on trouble)"),
     [](CLI::App& c, ToolOptions& o) { add_decompile_options(c, o.decompile); },
     [](const ToolOptions& o, Environment& env) { return decompile_command(o.decompile, env); }},
    {"plot",
     N_("Draw a compiled scenario: the plan of the line, its profile and the time-distance graph, "
        "as SVG"),
     [](CLI::App& c, ToolOptions& o) { add_plot_options(c, o.plot); },
     [](const ToolOptions& o, Environment& env) { return plot_command(o.plot, env); }},
    {"view",
     N_("Write a compiled scenario as one self-contained HTML page: plan, profile and timetable "
        "graph, with zoom, tooltips and a station search"),
     [](CLI::App& c, ToolOptions& o) { add_view_options(c, o.view); },
     [](const ToolOptions& o, Environment& env) { return view_command(o.view, env); }},
    {"serve",
     N_("Serve the live preview of a scenario's folder: the viewer's page, redrawn at every save "
        "of "
        "the sources, with their errors along the line"),
     [](CLI::App& c, ToolOptions& o) { add_serve_options(c, o.serve); },
     [](const ToolOptions& o, Environment& env) { return serve_command(o.serve, env); }},
    {"completion", N_("Print the shell completion script for scenario-builder (bash)"),
     [](CLI::App& c, ToolOptions& o) { add_completion_options(c, o.completion); },
     [](const ToolOptions& o, Environment& env) { return completion_command(o.completion, env); }},
    {"lsp", N_("Serve the Language Server Protocol on standard input and output, for editors"),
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
  // The first word, after a --lang that comes before it.
  int first = 1;
  while (first < argc && std::string_view(argv[first]).substr(0, 6) == "--lang")
    first += std::string_view(argv[first]) == "--lang" ? 2 : 1;
  if (first >= argc || argv[first][0] == '-') return false;
  const std::string_view word = argv[first];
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
  std::string names;
  for (const Subcommand& s : kSubcommands)
    names += (&s == kSubcommands ? "" : ", ") + std::string(s.name);
  const Language& lang = env.language;
  env.err << lang.say(nearest != nullptr
                          ? tr("scenario-builder: unknown subcommand `{1}`; did you mean `{2}`?",
                               word, nearest->name)
                          : tr("scenario-builder: unknown subcommand `{1}`", word))
          << "\n"
          << lang.say(
                 tr("The subcommands are: {1}; scenario-builder --help describes them.", names))
          << "\n";
  return true;
}

// CLI11's own words in its help, by the keys of its formatter's labels, and
// the group and the help flag it names itself.
constexpr const char* kHelpLabels[] = {
    N_("Usage"),       N_("OPTIONS"),  N_("Positionals"), N_("SUBCOMMAND"),
    N_("SUBCOMMANDS"), N_("REQUIRED"), N_("Needs"),       N_("Excludes"),
    N_("Env"),         N_("TEXT"),     N_("INT"),         N_("UINT"),
    N_("FLOAT"),       N_("FILE"),     N_("DIR"),         N_("PATH")};
constexpr const char* kOptionsGroup = N_("Options");
constexpr const char* kSubcommandsGroup = N_("Subcommands");
// CLI11 gives its help flag this text, which translate_help translates.
[[maybe_unused]] constexpr const char* kHelpFlag = N_("Print this help message and exit");

// A text of the help in the language, an empty one left empty.
std::string help_text(const std::string& english, const Language& lang) {
  return english.empty() ? english : lang.translate(english);
}

// CLI11's refusals of a command line, as it words them in English, each
// with its places; matched in this order, the first that fits is said in the
// language. A refusal none fits is given in CLI11's English.
constexpr const char* kUsageErrors[] = {
    N_("A subcommand is required"),
    N_("The following argument was not expected: {1}"),
    N_("The following arguments were not expected: {1}"),
    N_("{1}: {2} required {3} missing"),
    N_("Could not convert: {1} = {2}"),
    N_("The value {1} is not an allowed value for {2}"),
    N_("{1} was not readable (missing?)"),
    N_("{1} is required"),
    N_("{1} requires {2}"),
    N_("{1} excludes {2}"),
};

// CLI11's words for a range of numbers, after the name of the value.
constexpr const char* kRangeText = N_("{1} in [{2} - {3}]");

// Whether `text` is `pattern` with its places {1}, {2}, ... filled; their
// texts in `parts`, by number.
bool fits(std::string_view pattern, std::string_view text, std::vector<std::string>* parts) {
  std::vector<std::pair<int, std::string_view>> pieces;  // a place's number, the text after it
  const std::vector<int> numbers = placeholders(pattern);
  std::size_t from = 0;
  std::string_view head;
  for (std::size_t k = 0; k <= numbers.size(); ++k) {
    const std::string place = k < numbers.size() ? "{" + std::to_string(numbers[k]) + "}" : "";
    const std::size_t at = place.empty() ? pattern.size() : pattern.find(place, from);
    if (k == 0) {
      head = pattern.substr(0, at);
    } else {
      pieces.emplace_back(numbers[k - 1], pattern.substr(from, at - from));
    }
    from = at + place.size();
  }
  if (text.substr(0, head.size()) != head) return false;
  text.remove_prefix(head.size());
  parts->assign(numbers.size(), std::string());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::string_view after = pieces[k].second;
    const bool last = k + 1 == pieces.size();
    const std::size_t end =
        last ? (text.size() >= after.size() ? text.size() - after.size() : 0) : text.find(after);
    if (end == std::string_view::npos || text.substr(end, after.size()) != after || end == 0)
      return false;
    (*parts)[static_cast<std::size_t>(pieces[k].first - 1)] = std::string(text.substr(0, end));
    text.remove_prefix(end + after.size());
  }
  return text.empty();
}

// A name of a value in the language: our names ("STATION=KM+MMM", the KIND
// of "KIND:{signal,...}") and CLI11's words for a range are messages; a set
// of choices is what the user types, and stays.
std::string type_name_text(const std::string& type, const Language& lang) {
  std::vector<std::string> parts;
  if (fits(kRangeText, type, &parts)) {
    parts[0] = help_text(parts[0], lang);
    return fill_places(lang.translate(kRangeText), parts);
  }
  const std::string name = type.substr(0, std::min(type.find(':'), type.find('{')));
  if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return type;
  return help_text(name, lang) + type.substr(name.size());
}

// An option's name of its value, which CLI11 shows with the texts of its
// validators after it, each part in the language.
void translate_type_name(CLI::Option& o, const Language& lang) {
  std::string full = o.get_type_name();
  for (int i = 0;; ++i) {
    CLI::Validator* v = nullptr;
    try {
      v = o.get_validator(i);
    } catch (const CLI::OptionNotFound&) {
      break;
    }
    const std::string text = v->get_description();
    if (text.empty()) continue;
    full.resize(full.size() - text.size() - 1);  // ":" and the text, at the end
    v->description(type_name_text(text, lang));
  }
  o.type_name(type_name_text(full, lang));
}

// The help of `app` and of its subcommands in the language: every text we
// gave it is an English message of the catalogue, and so are CLI11's words.
void translate_help(CLI::App& app, const Language& lang) {
  if (lang.is_english()) return;
  app.description(help_text(app.get_description(), lang));
  app.footer(help_text(app.get_footer(), lang));
  for (CLI::Option* o : app.get_options()) {
    o->description(help_text(o->get_description(), lang));
    // Our names of values ("STATION=KM+MMM", the KIND of "KIND:{signal,...}")
    // are messages; a set of choices is what the user types, and stays.
    translate_type_name(*o, lang);
    if (o->get_group() == kOptionsGroup) o->group(lang.translate(kOptionsGroup));
  }
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_group() == kSubcommandsGroup) sub->group(lang.translate(kSubcommandsGroup));
    translate_help(*sub, lang);
  }
  const auto formatter = app.get_formatter();
  for (const char* label : kHelpLabels) formatter->label(label, lang.translate(label));
}

// The language of the run: --lang's when the command line names one (read
// before the help is made, which is made in it), else the environment's.
// False, after the message, for a language the program does not speak.
bool language_of_command_line(int argc, const char* const* argv, const Environment& env,
                              std::optional<Language>* chosen) {
  std::optional<std::string_view> code;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    if (a == "--lang" && i + 1 < argc) code = argv[i + 1];
    if (a.substr(0, 7) == "--lang=") code = a.substr(7);
  }
  if (!code) return true;
  *chosen = Language::named(*code);
  if (*chosen) return true;
  std::string codes;
  for (const std::string_view c : Language::codes())
    codes += (codes.empty() ? "" : ", ") + std::string(c);
  env.err << env.language.say(
                 tr("scenario-builder: --lang: no language `{1}`; the languages are {2}", *code,
                    codes))
          << "\n";
  return false;
}

std::string usage_error_text(const CLI::ParseError& e, const Language& lang) {
  const std::string english = e.what();
  if (lang.is_english()) return english;
  std::vector<std::string> parts;
  for (const char* pattern : kUsageErrors) {
    if (fits(pattern, english, &parts)) return fill_places(lang.translate(pattern), parts);
  }
  return english;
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
    env.err << "scenario-builder: " << usage_error_text(e, env.language) << "\n";
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : app.get_subcommands()) sub = s;
    env.err << (sub != nullptr ? sub->help() : app.help());
    return exit_status::kUsage;
  }
  return std::nullopt;
}

}  // namespace

int run_tool(int argc, const char* const* argv, Environment& outer) {
  std::optional<Language> chosen;
  if (!language_of_command_line(argc, argv, outer, &chosen)) return exit_status::kUsage;
  Environment env{outer.files, outer.out, outer.err, chosen ? *chosen : outer.language};
  CLI::App app{
      N_("Builds a scenario for the train-driving simulator.\n"
         "With no arguments: the one-shot run, which writes the built-in scenario next to the "
         "program."),
      "scenario-builder"};
  app.set_version_flag("--version",
                       SCENARIO_BUILDER_VERSION_TEXT
                       "\nCopyright (c) 2026 the scenario-builder authors; MIT licence",
                       N_("Print the version and the commit the program was built from, and exit"));
  app.set_help_all_flag("--help-all", N_("Print the help of every subcommand and exit"));
  std::string lang_code;  // read before the parse, by language_of_command_line
  std::string codes;
  for (const std::string_view c : Language::codes())
    codes += (codes.empty() ? "{" : ",") + std::string(c);
  app.add_option("--lang", lang_code,
                 N_("The language of the messages, before or after the subcommand (default: "
                    "from the locale)"))
      ->type_name(codes + "}");
  app.fallthrough();
  app.require_subcommand(1);
  app.footer(
      N_("Your files are kept: no command replaces a file that it reads, nor a source, a compiled "
         "file or a crew document of a scenario, unless given --force (compile replaces the "
         "compiled files it writes, and never its sources); it names the file and exits with 2.\n"
         "Exit statuses: 0 done; 1 errors in the scenario (diff, decompile: a difference); 2 a "
         "usage error; 3 a fatal check of compile (1250, 1251); 4 a file that cannot be read or "
         "written, or a compiled file that is empty or damaged.\n"));

  ToolOptions options;
  for (const Subcommand& s : kSubcommands)
    s.add_options(*app.add_subcommand(s.name, s.help), options);
  translate_help(app, env.language);

  if (refuse_unknown_subcommand(argc, argv, env)) return exit_status::kUsage;
  if (const std::optional<int> answered = parse(app, argc, argv, env)) return *answered;
  for (const Subcommand& s : kSubcommands) {
    if (app.got_subcommand(s.name)) return s.run(options, env);
  }
  return exit_status::kUsage;  // not reached: the parse requires one subcommand
}

}  // namespace sb
