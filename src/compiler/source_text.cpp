/*
 * Cuts a source's bytes into lines and comma-separated fields and tells from its first bytes how
 * it was saved. Every scan clamps its offsets to the text's size and stops at a line end, so no
 * field crosses a line. Quoted text is read by one helper shared by text and number fields, which
 * differ only in where the field ends after the quote. cut_lines and cut_fields build on
 * end_of_line, skip_blanks and trimmed_end.
 */
#include "compiler/source_text.h"

#include <algorithm>

#include "sources/ascii.h"

namespace sb {

namespace {

bool line_end_at(std::string_view text, std::size_t at) {
  // The bound is tested first, so an offset at or past the text's end gives false without reading.
  return at < text.size() && (text[at] == '\r' || text[at] == '\n');
}

// The quoted text of a field that opens with the quote at `open`: it ends
// at the closing quote on its line, or at the line's end.
FieldEnd quoted_text(std::string_view text, std::size_t open) {
  // For `"a,b",c` opened at 0 the scan stops at the quote at 4: quote_end 4, closed, end 5;
  // without a closing quote, end is the line end itself.
  FieldEnd f;
  f.quoted = true;
  std::size_t i = open + 1;
  while (i < text.size() && text[i] != '"' && !line_end_at(text, i)) ++i;
  f.quote_end = i;
  f.closed = i < text.size() && text[i] == '"';
  f.end = f.closed ? i + 1 : i;
  return f;
}

}  // namespace

TextForm text_form(std::string_view text) {
  // The marks are tested before any NUL scan, so a marked UTF-16 text needs no count.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return TextForm::kUtf8WithMark;
  if (text.substr(0, 2) == "\xFF\xFE") return TextForm::kUtf16Le;
  if (text.substr(0, 2) == "\xFE\xFF") return TextForm::kUtf16Be;
  if (text.find('\0') == std::string_view::npos) return TextForm::kPlain;
  // Without a mark, UTF-16 shows in the NUL half of each of its first
  // characters, which a source's ASCII keywords and blanks all have.
  const std::size_t n = std::min<std::size_t>(text.size() / 2, 32);
  std::size_t odd = 0, even = 0;
  for (std::size_t i = 0; i < n; ++i) {
    even += text[2 * i] == '\0' ? 1 : 0;
    odd += text[2 * i + 1] == '\0' ? 1 : 0;
  }
  if (n > 0 && odd == n && even == 0) return TextForm::kUtf16Le;
  if (n > 0 && even == n && odd == 0) return TextForm::kUtf16Be;
  return TextForm::kBinary;
}

std::size_t line_end_length(std::string_view text, std::size_t at) {
  if (!line_end_at(text, at)) return 0;
  // Only CR followed by LF is one end of 2; LF followed by CR is two line ends.
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

std::size_t end_of_line(std::string_view text, std::size_t from) {
  std::size_t i = std::min(from, text.size());
  while (i < text.size() && !line_end_at(text, i)) ++i;
  return i;
}

std::size_t skip_blanks(std::string_view text, std::size_t from) {
  std::size_t i = std::min(from, text.size());
  while (i < text.size() && is_blank(text[i])) ++i;
  return i;
}

std::size_t trimmed_end(std::string_view text, std::size_t begin, std::size_t end) {
  end = std::min(end, text.size());
  while (end > begin && is_blank(text[end - 1])) --end;
  return end;
}

// "a\n\nb" gives the lines {0,1,2}, {2,2,3} and {3,4,4}, the last with next equal to end.
std::vector<TextLine> cut_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = end_of_line(text, start);
    lines.push_back({start, end, end + line_end_length(text, end)});
    start = lines.back().next;
  }
  return lines;
}

FieldEnd text_field_end(std::string_view text, std::size_t begin) {
  begin = std::min(begin, text.size());
  FieldEnd f;
  if (begin < text.size() && text[begin] == '"') f = quoted_text(text, begin);
  // For a quoted field the scan resumes after the quote, so `"x" y,z` ends at the comma at 6; for
  // an unquoted one f.end is 0 and the scan starts at begin.
  std::size_t i = std::max(begin, f.end);
  while (i < text.size() && text[i] != ',' && !line_end_at(text, i)) ++i;
  f.end = i;
  return f;
}

FieldEnd number_field_end(std::string_view text, std::size_t begin) {
  begin = std::min(begin, text.size());
  if (begin < text.size() && text[begin] == '"') return quoted_text(text, begin);
  FieldEnd f;
  std::size_t i = begin;
  while (i < text.size() && text[i] != ',' && !line_end_at(text, i) && !is_blank(text[i])) ++i;
  f.end = i;
  return f;
}

std::vector<TextField> cut_fields(std::string_view line, bool* unclosed_quote) {
  std::vector<TextField> fields;
  bool unclosed = false;
  std::size_t i = 0;
  while (true) {
    TextField f;
    f.begin = skip_blanks(line, i);
    const FieldEnd e = text_field_end(line, f.begin);
    unclosed = unclosed || (e.quoted && !e.closed);
    f.end = e.end;
    f.trimmed_end = trimmed_end(line, f.begin, f.end);
    fields.push_back(f);
    // A trailing comma leaves i at the line's size, so "a," gives a second, empty field before the
    // loop stops.
    if (f.end >= line.size()) break;
    i = f.end + 1;  // the comma
  }
  if (unclosed_quote != nullptr) *unclosed_quote = unclosed;
  return fields;
}

}  // namespace sb
