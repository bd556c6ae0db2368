/*
 * Turns a source text into highlighting tokens, one line at a time, from the view that view_source
 * builds: the line's kind picks a single token for comments and headers, and row_tokens cuts a row
 * into its keyword, its numbers and its closing text. Tokens come out line by line and left to
 * right within a line, and an empty span never makes a token.
 */
#include "editor/semantic_tokens.h"

#include "editor/source_view.h"
#include "sources/ascii.h"

namespace sb {

namespace {

// The tokens of a row of a known keyword: the keyword, each number, the
// closing text.
void row_tokens(std::vector<SemanticToken>& out, int line, std::string_view s,
                const SourceLine& l) {
  const auto token = [&](std::size_t start, std::size_t end, TokenType type) {
    if (end > start) out.push_back({line, start, end - start, type});
  };
  token(l.fields[0].begin, l.fields[0].trimmed_end, TokenType::kKeyword);
  for (std::size_t k = 1; k < l.fields.size(); ++k) {
    const TextField& f = l.fields[k];
    // fields[0] is the keyword, so the closing text sits at the index equal to the syntax's field
    // count; any field beyond it is split as numbers.
    if (l.syntax->ends_with_text && k == l.syntax->fields.size()) {
      token(f.begin, f.trimmed_end, TokenType::kText);
      continue;
    }
    // Numbers end at a blank: "7   33   0" is three of them.
    std::size_t i = f.begin;
    while (i < f.trimmed_end) {
      while (i < f.trimmed_end && is_blank(s[i])) ++i;
      const std::size_t from = i;
      while (i < f.trimmed_end && !is_blank(s[i])) ++i;
      // A field "7   33" beginning at column 20 gives number tokens at 20 (length 1) and 24
      // (length 2).
      token(from, i, TokenType::kNumber);
    }
  }
}

}  // namespace

std::vector<SemanticToken> semantic_tokens(std::string_view text, Source source) {
  const SourceView v = view_source(text, source);
  std::vector<SemanticToken> tokens;
  for (std::size_t n = 0; n < v.lines.size(); ++n) {
    const SourceLine& l = v.lines[n];
    const int line = static_cast<int>(n);
    const std::string_view s = text.substr(l.start, l.end - l.start);
    const TextField& first = l.fields.front();
    const auto token = [&](std::size_t end, TokenType type) {
      if (end > first.begin) tokens.push_back({line, first.begin, end - first.begin, type});
    };
    switch (l.kind) {
      case LineKind::kBlank:
      case LineKind::kOther:
        break;
      case LineKind::kIgnored:
      case LineKind::kComment:
        // A comment token runs from the first non-blank byte to the line end, trailing blanks
        // included.
        token(s.size(), TokenType::kComment);
        break;
      case LineKind::kHeader:
        token(first.trimmed_end, TokenType::kHeader);
        break;
      case LineKind::kRow:
        row_tokens(tokens, line, s, l);
        break;
    }
  }
  return tokens;
}

}  // namespace sb
