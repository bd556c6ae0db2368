// The formatting of a source: its rows aligned in columns, as a new text and
// as the edits that make it from the old one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_range.h"
#include "sources/row_syntax.h"

namespace sb {

// The text with the sections that hold any line of [first_line, last_line]
// (0-based) aligned in columns: each whole row of a known keyword on a line of
// its own is written keyword, comma, its numbers right-aligned in the
// section's columns of that keyword and a closing text after them; every
// other line is left as it was, and so are the line ends. Only blanks before
// a field change, which the reader skips: the compiled bytes stay the same.
// Formatting a formatted text gives it back.
std::string format_source(std::string_view text, Source source, int first_line, int last_line);

// The same formatting as one edit of each line that changes, the whole line
// replaced. A line that holds one of the `unmapped` offsets (a character that
// Windows-1252 lacks, support/text_encoding.h) keeps the editor's text, which
// the edit would lose.
std::vector<TextEdit> formatting_edits(std::string_view text, Source source, int first_line,
                                       int last_line, const std::vector<std::size_t>& unmapped);

}  // namespace sb
