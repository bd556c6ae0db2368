// One page of the docs run as its reader would run it: its blocks in order,
// in a scratch folder of its own (empty at the start, removed at the end),
// with the built program first on PATH. Every fault is a test failure at
// the page's file and line, saying what to change.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docs/console_session.h"
#include "docs/markdown_blocks.h"
#include "docs/quote_update.h"
#include "docs/source_examples.h"

namespace sb::testing {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sb-docs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The language of a page: "it" for docs/it/ and its folders, none (the
// program's own, English) for every other page.
inline std::string page_language(const std::string& page) {
  constexpr std::string_view kDocs = "docs/";
  if (!page.starts_with(kDocs)) return {};
  const std::size_t slash = page.find('/', kDocs.size());
  if (slash != kDocs.size() + 2) return {};
  const std::string language = page.substr(kDocs.size(), 2);
  const bool letters =
      std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return letters ? language : std::string();
}

// The environment of every command: the program's folder first on PATH,
// HOME in the scratch folder, and the locale of the page's language. A page
// in English runs in the C locale. A page in Italian runs as an Italian
// author's system has it: LANG=it_IT.UTF-8, the one variable such a system
// sets, and no LC_ALL, so that the program finds its language by the same
// rule that it follows for its users and prints what they see; only the
// collation is C, so that `ls` lists files in the same order whether or not
// the machine has the Italian locale installed. The sanitizers' options
// pass through so that a sanitized build runs its program as its tests do.
inline std::vector<std::string> command_environment(const std::filesystem::path& program,
                                                    const std::filesystem::path& home,
                                                    const std::string& language = {}) {
  std::vector<std::string> env = {
      "PATH=" + program.parent_path().string() + ":/usr/local/bin:/usr/bin:/bin",
      "HOME=" + home.string(), "TZ=UTC", "TMPDIR=" + home.string()};
  if (!language.empty()) {
    // The locale of the language in its own country: it_IT, fr_FR, de_DE.
    std::string country = language;
    for (char& c : country) c = static_cast<char>(c - 'a' + 'A');
    env.insert(env.end(), {"LANG=" + language + "_" + country + ".UTF-8", "LC_COLLATE=C"});
  } else {
    env.push_back("LC_ALL=C");
  }
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// The first lines of a command's output, enough to see what it said.
inline std::string output_head(const std::string& output) {
  constexpr std::size_t kShown = 40;
  std::istringstream in(output);
  std::string head, line;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    if (++n <= kShown) head += line + "\n";
  }
  if (n > kShown) head += "... (" + std::to_string(n - kShown) + " more lines)\n";
  return head;
}

class PageRun {
 public:
  // With `update`, a quote that no longer matches is not a failure: its new
  // lines are kept in edits() for the page to be rewritten.
  PageRun(std::string page, std::filesystem::path folder, std::filesystem::path program,
          bool update = false)
      : page_(std::move(page)),
        folder_(std::move(folder)),
        env_(command_environment(program, folder_, page_language(page_))),
        update_(update) {}

  void run(const PageBlocks& blocks) {
    for (const PageFault& f : blocks.faults) fail(f.line, f.what);
    find_frames_and_last_blocks(blocks.blocks);
    for (std::size_t i = 0; i < blocks.blocks.size(); ++i) {
      const FencedBlock& b = blocks.blocks[i];
      if (b.kind == "console") {
        run_console(b);
      } else if (const auto kind = source_kind(b.kind)) {
        take_source(b, *kind, i);
      } else if (b.has("file")) {
        // A shown-only block with `file=PATH` is a file of the session that
        // no tool here compiles (a notes source, say): written as it stands.
        write_file(folder_ / b.attribute("file"), joined_lines(b.body));
      }
    }
  }

  // The quotes to rewrite, in the order of the page.
  const std::vector<QuoteEdit>& edits() const { return edits_; }

 private:
  static constexpr std::chrono::seconds kCommandLimit{60};

  void fail(std::size_t line, const std::string& what) const {
    ADD_FAILURE_AT(page_.c_str(), static_cast<int>(line)) << what;
  }

  void find_frames_and_last_blocks(const std::vector<FencedBlock>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const FencedBlock& b = blocks[i];
      const auto kind = source_kind(b.kind);
      if (!kind) continue;
      if (b.has("frame")) {
        if (frames_[*kind]) fail(b.line, "a second " + b.kind + " frame on the page");
        if (b.attribute("file").empty()) fail(b.line, "a frame needs file=NAME");
        frames_[*kind] =
            Frame{std::filesystem::path(b.attribute("file")).filename().string(), b.body};
      }
      if (b.has("example")) last_block_[b.attribute("example")] = i;
    }
  }

  void write_file(const std::filesystem::path& path, const std::string& text) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  void take_source(const FencedBlock& b, SourceKind kind, std::size_t index);
  void finish_example(const std::string& name, const Example& e, bool write);
  void run_console(const FencedBlock& b);
  void run_command(const ConsoleCommand& c);

  std::string page_;
  std::filesystem::path folder_;
  std::vector<std::string> env_;
  bool update_ = false;
  std::vector<QuoteEdit> edits_;
  Frames frames_;
  std::map<std::string, std::size_t> last_block_;
  std::map<std::string, Example> examples_;
};

inline void PageRun::take_source(const FencedBlock& b, SourceKind kind, std::size_t index) {
  static const std::set<std::string> kKnown = {"file", "frame", "example", "expect"};
  for (const auto& [key, value] : b.attributes) {
    if (kKnown.count(key) == 0) fail(b.line, "an unknown attribute `" + key + "`");
  }
  if (b.has("file")) write_file(folder_ / b.attribute("file"), joined_lines(b.body));
  if (b.has("frame") || (b.has("file") && !b.has("example"))) return;
  const std::string name = b.has("example") ? b.attribute("example") : "";
  Example& e = examples_[name.empty() ? "line " + std::to_string(b.line) : name];
  if (e.line == 0) e.line = b.line;
  if (holds_generale(b.body)) {
    if (!e.whole[kind].empty()) fail(b.line, "a second whole " + b.kind + " in one example");
    e.whole[kind] = b.body;
  } else {
    e.rows[kind].insert(e.rows[kind].end(), b.body.begin(), b.body.end());
  }
  if (b.has("expect")) {
    if (e.expect && *e.expect != b.attribute("expect")) {
      fail(b.line, "expect=" + b.attribute("expect") + " where an earlier block of the example " +
                       "says expect=" + *e.expect);
    }
    e.expect = b.attribute("expect");
  }
  if (name.empty() || last_block_[name] == index) finish_example(name, e, !name.empty());
}

// Checks the example's pair against its `expect=`, and writes it to the
// folder of its name for the commands after it.
inline void PageRun::finish_example(const std::string& name, const Example& e, bool write) {
  std::string fault;
  const std::optional<ComposedScenario> s = compose(e, frames_, fault);
  const std::string what = name.empty() ? "the source example" : "example " + name;
  if (!s) return fail(e.line, what + ": " + fault);
  const std::vector<std::string> expected = expected_diagnostics(e.expect);
  const std::vector<std::string> actual = diagnostics_of(*s);
  if (actual != expected) {
    fail(e.line,
         what + " gives other diagnostics than it says\n  expected: expect=" + listed(expected) +
             "\n  actual:   expect=" + listed(actual) + "\n--- " + s->file[kLine] + "\n" +
             s->text[kLine] + "--- " + s->file[kTrain] + "\n" + s->text[kTrain]);
  }
  if (!write) return;
  for (const SourceKind kind : {kLine, kTrain}) {
    write_file(folder_ / name / s->file[kind], s->text[kind]);
  }
}

inline void PageRun::run_console(const FencedBlock& b) {
  if (!b.attributes.empty()) fail(b.line, "a console block takes no attribute");
  std::optional<std::size_t> stray;
  const std::vector<ConsoleCommand> commands = console_commands(b.body, b.line + 1, stray);
  if (stray) fail(*stray, "a line before the first `$ ` command of a console block");
  for (const ConsoleCommand& c : commands) run_command(c);
}

inline void PageRun::run_command(const ConsoleCommand& c) {
  const CommandResult r = run_shell(c.text, folder_.string(), env_, kCommandLimit);
  const std::string head = "command `" + c.text + "`";
  if (r.status != c.expected_status) {
    fail(c.line, head + " ended with " + r.ended + ", expected exit " +
                     std::to_string(c.expected_status) + " (end the line with `# exit N` " +
                     "for another status)\n--- its output:\n" + output_head(r.output));
    return;
  }
  if (c.expected.empty()) return;
  const std::string difference = output_difference(c.expected, r.output);
  if (difference.empty()) return;
  std::string refusal;
  if (update_) {
    if (auto quote = updated_quote(c.expected, r.output, refusal)) {
      edits_.push_back({c.line, c.expected_line, c.expected.size(), std::move(*quote)});
      return;
    }
    refusal = "\n--- not rewritten: " + refusal;
  } else {
    refusal = std::string("\n(if the new output is right, ") + kUpdateDocsVariable +
              "=1 rewrites the quote; review its diff)";
  }
  fail(c.line, head + ": the output is not the one quoted: " + difference + refusal +
                   "\n--- its output:\n" + output_head(r.output));
}

}  // namespace sb::testing
