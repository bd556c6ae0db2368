// The update mode of the docs test: with SCENARIO_BUILDER_UPDATE_DOCS=1, a
// console block whose quoted output no longer matches what its command
// prints gets the printed output as its new quote, and the page is written
// back. Only the quoted output lines change: the prose, the commands (with
// their `# exit N`) and the source blocks stay as they are, and a `...`
// line stays where the lines it stood between can still be found. A quote
// that cannot be rewritten that way is refused, and the test fails naming
// it, for its author to rewrite by hand.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "docs/console_session.h"

namespace sb::testing {

constexpr char kUpdateDocsVariable[] = "SCENARIO_BUILDER_UPDATE_DOCS";

inline bool updating_docs() {
  const char* v = std::getenv(kUpdateDocsVariable);
  return v != nullptr && std::string_view(v) == "1";
}

// A quote to replace: `count` lines of the page from `first_line` (1-based),
// under the command at `command_line`, whose indentation the new lines take.
struct QuoteEdit {
  std::size_t command_line = 0;
  std::size_t first_line = 0;
  std::size_t count = 0;
  std::vector<std::string> lines;
};

namespace quote_detail {

// A printed line that would not read back as a line of output: an
// elision, a command, or a fence that would close the block.
inline bool reads_as_markup(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  const std::string_view text =
      start == std::string::npos ? std::string_view() : std::string_view(line).substr(start);
  return line == "..." || line.starts_with("$ ") || text.starts_with("```") ||
         text.starts_with("~~~");
}

// Where `run` stands in `actual` from `from`, ending at `end` at the latest.
inline std::optional<std::size_t> find_run(const std::vector<std::string>& run,
                                           const std::vector<std::string>& actual, std::size_t from,
                                           std::size_t end) {
  for (std::size_t at = from; at + run.size() <= end; ++at) {
    bool same = true;
    for (std::size_t k = 0; k < run.size() && same; ++k) same = actual[at + k] == run[k];
    if (same) return at;
  }
  return std::nullopt;
}

}  // namespace quote_detail

// The quote that matches `output` in place of `quote`: the printed lines,
// where the quote's `...` lines stay and the lines between two of them stay
// when they are still printed, in order. The lines before the first `...`
// become as many printed lines from the top, those after the last one as
// many from the bottom. Nothing, with the reason in `refusal`, when the
// quote's lines between elisions are no longer printed, when the output is
// too short for the lines kept around an elision, when the command prints
// nothing (its quote would vanish, and with it the comparison), or when a
// printed line would read as markup of the block.
inline std::optional<std::vector<std::string>> updated_quote(const std::vector<std::string>& quote,
                                                             const std::string& output,
                                                             std::string& refusal) {
  const std::vector<std::string> actual = console_detail::lines_of(output);
  if (actual.empty()) {
    refusal = "the command prints nothing now; remove its quote by hand";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (quote_detail::reads_as_markup(actual[i])) {
      refusal = "output line " + std::to_string(i + 1) + " \"" + actual[i] +
                "\" would read as part of the block, not as output";
      return std::nullopt;
    }
  }
  const std::vector<std::vector<std::string>> runs = console_detail::literal_runs(quote);
  if (runs.size() == 1) return actual;
  const std::vector<std::string>& first = runs.front();
  const std::vector<std::string>& last = runs.back();
  if (first.size() + last.size() > actual.size()) {
    refusal = "the output is shorter than the quoted lines around its `...`";
    return std::nullopt;
  }
  const std::size_t end = actual.size() - last.size();
  std::vector<std::string> updated(actual.begin(), actual.begin() + first.size());
  std::size_t at = first.size();
  for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
    updated.push_back("...");
    const auto where = quote_detail::find_run(runs[r], actual, at, end);
    if (!where) {
      refusal = "the quoted lines after a `...`, starting with \"" + runs[r].front() +
                "\", are no longer printed in order; rewrite this quote by hand";
      return std::nullopt;
    }
    updated.insert(updated.end(), runs[r].begin(), runs[r].end());
    at = *where + runs[r].size();
  }
  updated.push_back("...");
  updated.insert(updated.end(), actual.begin() + static_cast<std::ptrdiff_t>(end), actual.end());
  return updated;
}

// The page with its quotes replaced; every other line as it was, and the
// page's own line ends kept.
inline std::string rewrite_page(const std::string& page, const std::vector<QuoteEdit>& edits) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const bool final_newline = page.empty() || page.back() == '\n';
  // From the bottom up, so that the line numbers of the edits above hold.
  for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
    if (e->command_line == 0 || e->command_line > lines.size() || e->first_line == 0 ||
        e->first_line - 1 + e->count > lines.size()) {
      continue;
    }
    const std::string& command = lines[e->command_line - 1];
    const std::string indent = command.substr(0, command.find("$ "));
    const std::string cr = !command.empty() && command.back() == '\r' ? "\r" : "";
    std::vector<std::string> replacement;
    for (const std::string& line : e->lines) {
      replacement.push_back(line.empty() ? cr : indent + line + cr);
    }
    const auto from = lines.begin() + static_cast<std::ptrdiff_t>(e->first_line - 1);
    lines.erase(from, from + static_cast<std::ptrdiff_t>(e->count));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(e->first_line - 1),
                 replacement.begin(), replacement.end());
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || final_newline) out += '\n';
  }
  return out;
}

}  // namespace sb::testing
