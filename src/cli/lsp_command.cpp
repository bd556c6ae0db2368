// `scenario-builder lsp`: the language server on standard input and output;
// with --preview, the live preview of the buffers as they are, served on
// loopback as `serve` serves the files on disk.
#include <CLI/CLI.hpp>
#include <csignal>
#include <ios>
#include <memory>
#include <thread>

#include "cli/commands.h"
#include "lsp/server.h"
#include "preview/live_preview.h"
#ifdef SCENARIO_BUILDER_SERVE
#include "http/preview_server.h"
#endif

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder lsp: ";

#ifdef SCENARIO_BUILDER_SERVE
// The preview of the buffers: each scenario the server checks is built
// again from the same texts and published to the pages.
class BufferPreview {
 public:
  BufferPreview()
      : hub_(std::to_string(static_cast<long long>(epoch_ms()))), server_(hub_, "127.0.0.1") {}
  ~BufferPreview() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  BufferPreview(const BufferPreview&) = delete;
  BufferPreview& operator=(const BufferPreview&) = delete;

  bool start(int port, std::string* error) {
    if (!server_.bind(port, error)) return false;
    thread_ = std::thread([this] { server_.run(); });
    return true;
  }
  std::string address() const { return server_.address(); }
  void cursor(Source source, int line) { hub_.set_cursor(source == Source::kLine ? 0 : 1, line); }

  // The sources as the buffers hold them, and the client's language, which
  // the pages speak unless their browser asks for another.
  void show(const ScenarioSources& s, const Language& language) {
    server_.set_language(language);
    PreviewSources p{s.scenario, s.treno, s.line_file, s.train_file, std::nullopt, std::nullopt};
    if (s.line_text) p.line_text = *s.line_text;
    if (s.train_text) p.train_text = *s.train_text;
    p.line_file = file_name(p.line_file);
    p.train_file = file_name(p.train_file);
    PreviewBuild b = builder_.build(p);
    b.noticed_at = b.built_at = epoch_ms();
    hub_.publish(std::move(b));
  }

 private:
  static std::string file_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  PreviewHub hub_;
  PreviewServer server_;
  PreviewBuilder builder_;
  std::thread thread_;
};
#endif

}  // namespace

void add_lsp_options(CLI::App& command, LspOptions& o) {
  CLI::Option* preview = command.add_flag(
      "--preview", o.preview,
      N_("Serve the live preview of the open buffers on loopback (its address goes to standard "
         "error)"));
  CLI::Option* port = command
                          .add_option("--preview-port", o.preview_port,
                                      N_("The port of the preview (0: a free one)"))
                          ->check(CLI::Range(0, 65535))
                          ->capture_default_str();
  // Listed only where this build has the server (has_http_server).
  if (!has_http_server()) {
    preview->group("");
    port->group("");
  }
}

int lsp_command(const LspOptions& o, std::istream& in, Environment& env) {
#ifdef SIGPIPE
  // A client that has gone makes a write fail, not the process end: the
  // server then meets the end of its input and stops.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // The messages are read and written through the streams alone: buffered,
  // not a C call per character.
  std::ios::sync_with_stdio(false);
  if (!o.preview) return serve_lsp(in, env.out, env.files);
#ifdef SCENARIO_BUILDER_SERVE
  BufferPreview preview;
  std::string error;
  if (!preview.start(o.preview_port, &error)) {
    env.err << kPrefix << error << "\n";
    return exit_status::kUsage;
  }
  env.err << kPrefix
          << env.language.say(tr("the preview of the buffers is at {1}", preview.address()))
          << std::endl;
  return serve_lsp(
      in, env.out, env.files, true,
      [&preview](const ScenarioSources& s, const Language& language) { preview.show(s, language); },
      [&preview](Source source, int line) { preview.cursor(source, line); });
#else
  env.err << kPrefix << env.language.say(tr("this build has no HTTP server for --preview")) << "\n";
  return exit_status::kUsage;
#endif
}

}  // namespace sb
