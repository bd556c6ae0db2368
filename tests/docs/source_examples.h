// The `line-source` and `train-source` blocks of the docs, made into
// scenarios and checked. A page's frames (`frame file=NAME`) are a whole
// source of each kind; a snippet (`example=NAME`, or a block with no
// attribute, which is an example of its own) either holds `[generale]` and
// is a whole source, or its rows go into the frame of its kind just before
// the frame's `[fine]` line. The pair is checked as `scenario-builder check`
// checks it, and its diagnostics must be exactly those of `expect=`
// (`clean`, the default, for none).
#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "docs/markdown_blocks.h"
#include "sources/file_names.h"
#include "support/command_run.h"

namespace sb::testing {

enum SourceKind { kLine = 0, kTrain = 1 };

inline std::optional<SourceKind> source_kind(std::string_view block_kind) {
  if (block_kind == "line-source") return kLine;
  if (block_kind == "train-source") return kTrain;
  return std::nullopt;
}

inline std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

inline bool holds_generale(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    std::string lower(line);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("[generale]") != std::string::npos;
  });
}

// The two frames of a page: each one's file name and lines.
struct Frame {
  std::string file;
  std::vector<std::string> lines;
};
using Frames = std::optional<Frame>[2];

// The parts of one example, gathered from its blocks in page order.
struct Example {
  std::size_t line = 0;  // the line of its first block
  std::vector<std::string> whole[2];
  std::vector<std::string> rows[2];
  std::optional<std::string> expect;
};

// A scenario ready to check: the two file names and texts.
struct ComposedScenario {
  std::string file[2];
  std::string text[2];
};

// The file names of an example's pair: the frames', or else names made
// from the other frame's identity (or ESEMPIO and 1 when there is none).
inline std::string file_name_of(SourceKind kind, const Frames& frames) {
  if (frames[kind]) return frames[kind]->file;
  FileNames names{"ESEMPIO", "1"};
  if (frames[kLine]) names.scenario = scenario_from_line_source(frames[kLine]->file).value_or("");
  if (frames[kTrain]) {
    const std::string& train = frames[kTrain]->file;
    names.treno = train_from_train_source(train).value_or("1");
    names.scenario = train.substr(0, train.rfind('_'));
  }
  return kind == kLine ? names.line_source() : names.train_source();
}

// The frame's lines with `rows` put before its last `[fine]` line; empty
// with `fault` set when the frame has no `[fine]`.
inline std::string with_rows(const Frame& frame, const std::vector<std::string>& rows,
                             std::string& fault) {
  std::size_t fine = frame.lines.size();
  for (std::size_t i = frame.lines.size(); i-- > 0;) {
    if (markdown_detail::trimmed(frame.lines[i]) == "[fine]") {
      fine = i;
      break;
    }
  }
  if (fine == frame.lines.size()) {
    fault = "the frame " + frame.file + " has no [fine] line to put the rows before";
    return "";
  }
  std::vector<std::string> lines(frame.lines.begin(), frame.lines.begin() + fine);
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.insert(lines.end(), frame.lines.begin() + fine, frame.lines.end());
  return joined_lines(lines);
}

// The example's pair, or a fault in words.
inline std::optional<ComposedScenario> compose(const Example& e, const Frames& frames,
                                               std::string& fault) {
  static const char* const kKinds[2] = {"line-source", "train-source"};
  ComposedScenario s;
  for (const SourceKind kind : {kLine, kTrain}) {
    s.file[kind] = file_name_of(kind, frames);
    if (!e.whole[kind].empty()) {
      s.text[kind] = joined_lines(e.whole[kind]);
      continue;
    }
    if (!frames[kind]) {
      fault = std::string("no `") + kKinds[kind] + " frame file=NAME` block on the page, " +
              "which this example needs";
      return std::nullopt;
    }
    s.text[kind] = with_rows(*frames[kind], e.rows[kind], fault);
    if (!fault.empty()) return std::nullopt;
  }
  return s;
}

// The diagnostics of `scenario-builder check` on the pair, as `error:CODE`
// and `warning:NAME`, sorted.
inline std::vector<std::string> diagnostics_of(const ComposedScenario& s) {
  CommandRun run;
  const std::string line = "/docs/" + s.file[kLine], train = "/docs/" + s.file[kTrain];
  run.files.files[line] = s.text[kLine];
  run.files.files[train] = s.text[kTrain];
  run.run({"check", line.c_str(), train.c_str(), "--json"});
  std::vector<std::string> found;
  const nlohmann::json report = nlohmann::json::parse(run.out.str(), nullptr, false);
  if (report.is_discarded() || !report.contains("diagnostics")) {
    return {"no report: " + run.err.str()};
  }
  for (const nlohmann::json& d : report["diagnostics"]) {
    const bool error = d.value("severity", "") == "error";
    std::ostringstream item;
    item << (error ? "error:" : "warning:");
    if (error) {
      item << d["code"].dump();
    } else {
      item << d.value("name", "");
    }
    found.push_back(item.str());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// `expect=` as the sorted list of its diagnostics: `clean` (or nothing) is
// none.
inline std::vector<std::string> expected_diagnostics(const std::optional<std::string>& expect) {
  std::vector<std::string> items;
  if (!expect || *expect == "clean") return items;
  std::istringstream in(*expect);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  std::sort(items.begin(), items.end());
  return items;
}

inline std::string listed(const std::vector<std::string>& items) {
  if (items.empty()) return "clean";
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace sb::testing
