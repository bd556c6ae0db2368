// Places in a source as an editor counts them, and the edits of a text.
//
// The editor's features work on a source's Windows-1252 text, made from the
// editor's buffer so that each byte is one UTF-16 unit of the buffer
// (support/text_encoding.h): a column counted in bytes of the text is the
// editor's column. Texts meant for the editor are UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace sb {

struct TextPosition {
  int line = 0;               // 0-based
  std::size_t character = 0;  // 0-based, in bytes of the Windows-1252 text
  bool operator==(const TextPosition&) const = default;
};

// The characters from `start` up to `end`, not included.
struct TextRange {
  TextPosition start;
  TextPosition end;
  bool operator==(const TextRange&) const = default;
};

// The range on one line from column `from` up to `to`.
inline TextRange line_range(int line, std::size_t from, std::size_t to) {
  return {{line, from}, {line, to}};
}

// The text of `range` replaced with `new_text` (UTF-8).
struct TextEdit {
  TextRange range;
  std::string new_text;
  bool operator==(const TextEdit&) const = default;
};

}  // namespace sb
