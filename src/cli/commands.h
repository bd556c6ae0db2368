// The authors' tools: subcommands of scenario-builder that work on an
// author's own files through the same compiler as the one-shot run. Their
// exit statuses are those of platform/exit_status.h.
//
// Each subcommand has its options, the function that adds them to its
// subcommand of the command line, and the function that runs it, all three
// in its own file (sources_command.cpp, check_command.cpp, ...); run_tool.cpp
// holds the table of the subcommands, from which the command line is built.
#pragma once

#include <atomic>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "support/environment.h"

namespace CLI {
class App;
}

namespace sb {

// `sources`: the built-in line and train sources, for authors to start from.
struct SourcesOptions {
  std::string directory = ".";
  bool force = false;  // replace sources that are already there
};
void add_sources_options(CLI::App& command, SourcesOptions& o);
int sources_command(const SourcesOptions& o, Environment& env);

// How the diagnostics are given: plain text on standard error for people and
// problem matchers, or one JSON object or SARIF 2.1.0 log on standard output.
enum class ReportFormat { kText, kJson, kSarif };

// The options that `check` and `compile` share (cli/source_options.h).
struct SourceOptions {
  std::string line_source;
  std::string train_source;
  std::optional<std::string> scenario;
  std::optional<std::string> train_number;
  ReportFormat format = ReportFormat::kText;
  std::vector<std::string> warning_flags;  // "no-unknown-keyword" for -Wno-unknown-keyword
  bool werror = false;                     // warnings count as errors
};

// `check`: every error and warning of two sources; writes nothing.
struct CheckOptions : SourceOptions {};
void add_check_options(CLI::App& command, CheckOptions& o);
int check_command(const CheckOptions& o, Environment& env);

// `compile`: two sources into the three compiled files, and the crew
// documents when asked (--documents, or any option of theirs).
struct CompileOptions : SourceOptions {
  std::string directory = ".";
  bool no_track_plan = false;
  bool write_on_error = false;  // write the files the rules produce even with errors
  bool documents = false;
  // The document options as given; compile_command checks them.
  std::optional<std::string> classification, blocked_mass, category, notes;
  std::vector<std::string> running_speeds, stops, station_km, card_breaks, tunnels;
};
void add_compile_options(CLI::App& command, CompileOptions& o);
int compile_command(const CompileOptions& o, Environment& env);

// `dump`: the records of a compiled file.
struct DumpOptions {
  std::string file;
  bool json = false;
  // A route file is shown for people (kilometres, kinds, values in the
  // author's units), with the texts from the item file beside it; `raw`
  // gives the bare records instead. The filters apply to the route only.
  bool raw = false;
  std::optional<std::string> kind{};  // a kind's name or number
  std::optional<double> from_km{};
  std::optional<double> to_km{};
  bool changes = false;  // only the cells where something starts or changes
};
void add_dump_options(CLI::App& command, DumpOptions& o);
int dump_command(const DumpOptions& o, Environment& env);

// `diff`: what changed between two compiled scenarios.
struct DiffOptions {
  std::string a;  // a folder or a route file
  std::string b;
  // With `sources`: LINE_A TRAIN_A LINE_B TRAIN_B, compiled in memory.
  std::vector<std::string> sources;
  bool json = false;
};
void add_diff_options(CLI::App& command, DiffOptions& o);
int diff_command(const DiffOptions& o, Environment& env);

// `decompile`: the sources of a compiled scenario, checked by a round trip.
struct DecompileOptions {
  std::string input;            // a folder or a route file
  std::string directory = ".";  // where the sources go
  bool force = false;           // replace sources that are already there
  bool check = false;           // only the round trip: write nothing
};
void add_decompile_options(CLI::App& command, DecompileOptions& o);
int decompile_command(const DecompileOptions& o, Environment& env);

// `plot`: a compiled scenario drawn as SVG.
struct PlotOptions {
  std::string scenario;             // a folder or a route file
  std::string output;               // the SVG file to write; "-" for standard output
  std::optional<double> from_km{};  // the stretch to draw; the whole line without
  std::optional<double> to_km{};
  bool force = false;  // replace a file it reads or a scenario's file
};
void add_plot_options(CLI::App& command, PlotOptions& o);
int plot_command(const PlotOptions& o, Environment& env);

// `view`: a compiled scenario as one HTML page.
struct ViewOptions {
  std::string scenario;  // a folder or a route file
  std::string output;    // the HTML file to write; "-" for standard output
  bool force = false;    // replace a file it reads or a scenario's file
};
void add_view_options(CLI::App& command, ViewOptions& o);
int view_command(const ViewOptions& o, Environment& env);

// `serve`: the live preview of a scenario's folder over HTTP: the viewer's
// page, redrawn in place at every save of the sources.
struct ServeOptions {
  std::string directory = ".";
  std::optional<std::string> train;  // the train number, when the folder has several
  std::string host = "127.0.0.1";
  int port = 0;  // 0: a free port
  bool open = false;
};
void add_serve_options(CLI::App& command, ServeOptions& o);
int serve_command(const ServeOptions& o, Environment& env);
// The same until `stop` is set, calling `ready` with the address once the
// server listens (for tests and the benchmark).
int serve_until(const ServeOptions& o, Environment& env, const std::atomic<bool>& stop,
                const std::function<void(const std::string& address)>& ready);

// Whether this build has the HTTP server of `serve` and `lsp --preview`.
// Without it, neither is listed in the help nor completed, so that an
// editor that reads --help offers the preview only where it can start; a
// call says that this build has no server.
bool has_http_server();

// `completion`: the shell completion script, made from the command line.
struct CompletionOptions {
  std::string shell;
  // The whole command line, which is completed: set by add_completion_options.
  const CLI::App* program = nullptr;
};
void add_completion_options(CLI::App& command, CompletionOptions& o);
int completion_command(const CompletionOptions& o, Environment& env);

// `lsp`, the language server, which has no options: LSP messages from `in`,
// answers on env.out.
struct LspOptions {
  // Serve the live preview of the buffers as they are (what `serve` shows
  // for the files on disk) on loopback, at a free port unless one is given.
  bool preview = false;
  int preview_port = 0;
};
void add_lsp_options(CLI::App& command, LspOptions& o);
int lsp_command(const LspOptions& o, std::istream& in, Environment& env);

// Parses the command line and runs the subcommand it names; returns the exit
// status. Called only with at least one argument: with none, the program
// performs the one-shot run.
int run_tool(int argc, const char* const* argv, Environment& env);

}  // namespace sb
