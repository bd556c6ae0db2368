// Completion in a source: the section headers, and the keywords of the rows
// read where the cursor stands, each with a snippet of its fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sources/row_syntax.h"

namespace sb {

struct CompletionItem {
  enum class Kind {
    kSection,  // a section header: `insert_text` is the header
    kKeyword,  // a row's keyword: `insert_text` is a snippet
  };
  std::string label;
  Kind kind = Kind::kKeyword;
  std::string detail;  // a keyword's fields, "posizione (m), pendenza (per mille)"
  // What the editor writes. A keyword's is a snippet in the editors' syntax,
  // "${1:name}" where a field is to be typed: the row's keyword, a comma, and
  // its fields.
  std::string insert_text;
};

// What may be written on `line` (0-based) of a text: every header of the
// source, then the keywords of the rows read there.
std::vector<CompletionItem> completions(std::string_view text, Source source, int line);

}  // namespace sb
