// Hover on a field of a source: what the field is, in the words of the row
// tables and of the authors' pages (editor/source_docs.h), and what its row
// became in the last check: the cells a running value fills, the cell an
// element goes to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/source_reader.h"
#include "editor/text_range.h"
#include "sources/row_syntax.h"
#include "translation/language.h"

namespace sb {

// What the last check of a source found on its rows.
struct CheckFindings {
  std::vector<PlacedElement> elements;
  std::vector<StoredRun> runs;
};

// The findings of a reading that stand in one of its two sources.
CheckFindings findings_of(const ReaderReport& reading, Source source);

struct HoverInfo {
  std::string markdown;  // UTF-8 Markdown
  TextRange range;       // the field, blanks trimmed
};

// The hover of the field under `at` in a row of a known keyword; none
// elsewhere (a comment, a header, an unknown keyword, past the last field).
// `findings` are those of the last check of this text. The words are said
// in `language`, the source's own (keywords, values) as they are written.
std::optional<HoverInfo> hover(std::string_view text, Source source, TextPosition at,
                               const CheckFindings& findings, const Language& language = english());

}  // namespace sb
