// The outline of a source: its sections, and in each its rows, a station by
// its name and any other row by its keyword and kilometre.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/text_range.h"
#include "sources/row_syntax.h"

namespace sb {

enum class OutlineKind {
  kSection,  // a section, from its header to the line before the next
  kStation,  // a `stazione` row
  kRow,      // any other row of a known keyword
};

struct OutlineEntry {
  std::string name;    // UTF-8: the header, the station's name, or "segnale km 3+200"
  std::string detail;  // UTF-8: a station's kilometre; empty for the others
  OutlineKind kind = OutlineKind::kRow;
  TextRange range;                     // the whole of its lines
  TextRange selection;                 // the line that names it: a section's header, a row's line
  std::vector<OutlineEntry> children;  // a section's rows
};

// The sections of a text, each with its rows.
std::vector<OutlineEntry> outline(std::string_view text, Source source);

}  // namespace sb
