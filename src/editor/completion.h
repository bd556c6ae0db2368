// Completion in a source: the section headers, the keywords of the rows read
// where the cursor stands, each with a snippet of its fields, and, at the
// start of a row, the patterns of docs/cookbook.md (editor/row_patterns.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/text_range.h"
#include "sources/row_syntax.h"
#include "translation/language.h"

namespace sb {

struct CompletionItem {
  enum class Kind {
    kSection,  // a section header: `insert_text` is the header
    kKeyword,  // a row's keyword: `insert_text` is a snippet
    kPattern,  // rows of a pattern: `insert_text` is a snippet
  };
  std::string label;
  Kind kind = Kind::kKeyword;
  std::string detail;  // a keyword's fields, "posizione (m), pendenza (per mille)"
  // What the editor writes. A keyword's and a pattern's is a snippet in the
  // editors' syntax, "${1:name}" where a field is to be typed: the row's
  // keyword, a comma, and its fields.
  std::string insert_text;
  // What an editor that takes no snippets writes instead: the header; the
  // keyword and its comma; the pattern's rows with their default values.
  std::string plain_text;
  // The words the editor matches what is typed against, when not the label:
  // a pattern's first keyword and its label.
  std::string filter_text;
};

// What may be written at `at` (0-based line, byte column) of a text: every
// header of the source, then the keywords of the rows read on that line,
// then, when the cursor stands in the first field of a row with nothing
// after it, the patterns of the rows read there. The fields' names and the
// patterns' labels and details are said in `language`; what is written
// into the source (keywords, headers, a pattern's rows) is the same in every
// language.
std::vector<CompletionItem> completions(std::string_view text, Source source, TextPosition at,
                                        const Language& language = english());

}  // namespace sb
