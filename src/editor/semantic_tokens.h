// The semantic tokens of a source: keywords, numbers, texts, comments and
// section headers, so that an editor colours the sources with no grammar of
// its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "sources/row_syntax.h"

namespace sb {

enum class TokenType {
  kKeyword,  // the keyword of a row
  kNumber,   // a number of a row
  kText,     // the closing text of a row (a station's name, a sign's text)
  kComment,  // a comment line, or a line before [generale], which is never read
  kHeader,   // a section header
};

// A token on one line: `length` bytes from column `start` (0-based, bytes of
// the Windows-1252 text: editor/text_range.h). Never empty.
struct SemanticToken {
  int line = 0;
  std::size_t start = 0;
  std::size_t length = 0;
  TokenType type = TokenType::kKeyword;
  bool operator==(const SemanticToken&) const = default;
};

// The tokens of a text, in the order of their places.
std::vector<SemanticToken> semantic_tokens(std::string_view text, Source source);

}  // namespace sb
