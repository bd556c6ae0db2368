// The patterns a scenario is made of (a halt, a station, a signal ahead of a
// station, speed boards, a tunnel, a slowdown), as the editor offers them:
// the rows of one source in the editors' snippet syntax, with a tab stop for
// each value an author chooses. Each pattern's rows, with every tab stop at
// its default, are the rows that docs/cookbook.md shows under the example of
// the same name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sources/row_syntax.h"

namespace sb {

struct RowPattern {
  std::string_view name;  // the cookbook's example name, "halt"
  Source source;          // the source whose rows these are
  // The label and what the rows make, with where the built-in does the same:
  // English, marked for the catalogue, said in the editor's language.
  std::string_view label;
  std::string_view detail;
  // Rows separated by "\n". "${1:2000}" is a tab stop with its default,
  // "${3|12,11|}" one with a choice (the first is the default); a number
  // used twice is one value typed once. `\$`, `\}` and `\\` stand for
  // themselves.
  std::string_view snippet;
};

// Every pattern of both sources.
std::span<const RowPattern> row_patterns();

// The text of a snippet with every tab stop at its default, as inserted by
// an editor that takes no snippets; nullopt when the snippet is not well
// formed (an unclosed or nested tab stop, a stray `$`).
std::optional<std::string> snippet_defaults(std::string_view snippet);

}  // namespace sb
