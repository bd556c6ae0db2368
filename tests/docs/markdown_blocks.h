// The fenced blocks of a Markdown page, as the docs test runs them: each
// block's kind and attributes from its info string, its lines, and the line
// of its opening fence. The page's faults against the docs' convention are
// found on the way: an indented code block, a fence with no info string, a
// fence never closed, and a `scenario-builder` command in a block that is
// only shown.
#pragma once

#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sb::testing {

struct FencedBlock {
  std::size_t line = 0;  // 1-based line of the opening fence
  std::string kind;      // the info string's first word: "console", "line-source", ...
  // The words after it: "key=value", or a bare "key" with an empty value.
  std::map<std::string, std::string> attributes;
  std::vector<std::string> body;  // the lines, less the opening fence's indentation

  bool has(const std::string& key) const { return attributes.count(key) != 0; }
  std::string attribute(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
};

struct PageFault {
  std::size_t line = 0;
  std::string what;
};

struct PageBlocks {
  std::vector<FencedBlock> blocks;
  std::vector<PageFault> faults;
};

// The kinds that the docs test runs; every other kind is only shown.
inline bool is_run_kind(std::string_view kind) {
  return kind == "console" || kind == "line-source" || kind == "train-source";
}

namespace markdown_detail {

// Columns of leading blanks, a tab reaching the next multiple of 4.
inline std::size_t indent_of(std::string_view line) {
  std::size_t columns = 0;
  for (const char c : line) {
    if (c == ' ') {
      ++columns;
    } else if (c == '\t') {
      columns += 4 - columns % 4;
    } else {
      break;
    }
  }
  return columns;
}

inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

inline bool is_blank(std::string_view line) {
  return trimmed(line).empty();
}

// The width of a list item's marker with its blank ("- ", "12. "), or 0.
inline std::size_t list_marker_width(std::string_view text) {
  if (text.size() >= 2 && (text[0] == '-' || text[0] == '*' || text[0] == '+') && text[1] == ' ') {
    return 2;
  }
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i > 0 && i + 1 < text.size() && (text[i] == '.' || text[i] == ')') && text[i + 1] == ' ') {
    return i + 2;
  }
  return 0;
}

// An opening fence: three or more backquotes or tildes; a backquote fence's
// info string holds no backquote (otherwise the line is inline code).
struct Fence {
  char mark = 0;
  std::size_t length = 0;
  std::size_t indent = 0;
  std::string info;
};

inline bool opening_fence(std::string_view line, Fence& fence) {
  const std::string_view text = trimmed(line);
  if (text.size() < 3 || (text[0] != '`' && text[0] != '~')) return false;
  std::size_t n = 0;
  while (n < text.size() && text[n] == text[0]) ++n;
  if (n < 3) return false;
  const std::string_view info = trimmed(text.substr(n));
  if (text[0] == '`' && info.find('`') != std::string_view::npos) return false;
  fence = {text[0], n, indent_of(line), std::string(info)};
  return true;
}

inline bool closing_fence(std::string_view line, const Fence& fence) {
  const std::string_view text = trimmed(line);
  return text.size() >= fence.length && text.find_first_not_of(fence.mark) == std::string::npos;
}

inline void read_info(const std::string& info, FencedBlock& block) {
  std::istringstream words(info);
  words >> block.kind;
  std::string word;
  while (words >> word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) {
      block.attributes[word] = "";
    } else {
      block.attributes[word.substr(0, eq)] = word.substr(eq + 1);
    }
  }
}

// A line's body text with up to `indent` leading blanks removed.
inline std::string without_indent(std::string_view line, std::size_t indent) {
  std::size_t i = 0;
  while (i < line.size() && i < indent && line[i] == ' ') ++i;
  std::string body(line.substr(i));
  if (!body.empty() && body.back() == '\r') body.pop_back();
  return body;
}

// The program named as a command: the first word of the line (after a `$ `
// prompt) or of a command after `&&`, `||`, `;`, `|` or `(`.
inline bool names_the_program(std::string_view line) {
  std::string text(trimmed(line));
  if (text.starts_with("$ ")) text.erase(0, 2);
  for (const char* separator : {"&&", "||", ";", "|", "("}) {
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, at + 1)) {
      text.replace(at, std::string_view(separator).size(), "\n");
    }
  }
  std::istringstream commands(text);
  std::string command;
  while (std::getline(commands, command)) {
    std::istringstream words(command);
    std::string first;
    words >> first;
    if (first == "scenario-builder") return true;
  }
  return false;
}

// Where an indented code block may start: the columns of the list items
// that enclose the line, innermost last.
class ListNesting {
 public:
  // Called for each line that is not blank, `after_blank` when the line
  // before it was blank.
  void see(std::string_view line, bool after_blank) {
    const std::size_t indent = indent_of(line);
    const std::size_t marker = list_marker_width(trimmed(line));
    if (after_blank || marker != 0) {
      while (!content_.empty() && indent < content_.back()) content_.pop_back();
    }
    if (marker != 0) content_.push_back(indent + marker);
  }
  std::size_t content_column() const { return content_.empty() ? 0 : content_.back(); }

 private:
  std::vector<std::size_t> content_;
};

}  // namespace markdown_detail

// Every fenced block of the page, with the faults of the page against the
// convention (the blocks found are returned all the same).
inline PageBlocks read_fenced_blocks(std::string_view page) {
  using namespace markdown_detail;
  std::vector<std::string> lines;
  std::istringstream in{std::string(page)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  PageBlocks out;
  ListNesting lists;
  bool after_blank = true;
  bool in_indented_code = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (is_blank(line)) {
      after_blank = true;
      continue;
    }
    const std::size_t indent = indent_of(line);
    if (in_indented_code && indent >= lists.content_column() + 4) continue;
    in_indented_code = false;
    if (after_blank && indent >= lists.content_column() + 4) {
      out.faults.push_back({i + 1, "an indented code block: fence it with an info string"});
      in_indented_code = true;
      continue;
    }
    lists.see(line, after_blank);
    after_blank = false;
    Fence fence;
    if (!opening_fence(line, fence)) continue;
    FencedBlock block;
    block.line = i + 1;
    read_info(fence.info, block);
    if (block.kind.empty()) out.faults.push_back({i + 1, "a fence with no info string"});
    std::size_t j = i + 1;
    while (j < lines.size() && !closing_fence(lines[j], fence)) {
      block.body.push_back(without_indent(lines[j], fence.indent));
      ++j;
    }
    if (j == lines.size()) out.faults.push_back({i + 1, "a fence that is never closed"});
    if (!block.kind.empty() && !is_run_kind(block.kind)) {
      for (std::size_t k = 0; k < block.body.size(); ++k) {
        if (names_the_program(block.body[k])) {
          out.faults.push_back({i + 2 + k, "a scenario-builder command in a `" + block.kind +
                                               "` block, which is only shown: make it a "
                                               "`console` block"});
        }
      }
    }
    out.blocks.push_back(std::move(block));
    i = j;
    after_blank = true;
  }
  return out;
}

}  // namespace sb::testing
