/*
 * Builds the editor's view of a source in one pass. view_source cuts the text into lines and
 * fields with the reader's own cutting and gives each line a kind from its first field. It opens a
 * section at each header and extends the current section over every line after it. The SourceView
 * methods only look up that stored result by 0-based line. For a line outside the view they return
 * empty text, an empty range, -1 or a default place.
 */
#include "editor/source_view.h"

#include <algorithm>

#include "sources/ascii.h"

namespace sb {

namespace {

// The row of a keyword field as an author writes it, in any letter case.
const RowSyntax* row_of(std::string_view keyword) {
  // Tries the keyword as written first, then lowered, so that a keyword in capitals or mixed case
  // finds the same row.
  if (const RowSyntax* r = row_syntax(keyword)) return r;
  return row_syntax(ascii_lowered(keyword));
}

// What a line is, from its first field; `generale_seen` tells whether a
// [generale] header came before it, and becomes true at the first one.
LineKind kind_of(std::string_view line, std::string_view head, const SourceLine& l,
                 bool* generale_seen) {
  // Until the first [generale] the whole line is searched for it, in any letter case, and every
  // other line is blank or ignored whatever it holds.
  if (!*generale_seen) {
    if (ascii_lowered(line).find("[generale]") != std::string::npos) {
      *generale_seen = true;
      return LineKind::kHeader;
    }
    return line.find_first_not_of(" \t") == std::string_view::npos ? LineKind::kBlank
                                                                   : LineKind::kIgnored;
  }
  // An empty first field with no comma after it leaves nothing on the line but blanks; a line such
  // as ", x" has two fields and is not blank.
  if (head.empty() && l.fields.size() == 1) return LineKind::kBlank;
  // A header needs both brackets in its first field; one whose first field starts with '-', as in
  // "-[old]", falls through to the comment test.
  if (head.find('[') != std::string_view::npos && head.find(']') != std::string_view::npos &&
      head.front() != '-') {
    return LineKind::kHeader;
  }
  // Any '-' in the first field makes the line a comment, not only a leading one.
  if (head.find('-') != std::string_view::npos) return LineKind::kComment;
  return row_of(head) != nullptr ? LineKind::kRow : LineKind::kOther;
}

}  // namespace

std::string_view SourceView::field_text(std::string_view text, int line, std::size_t field) const {
  if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return {};
  const SourceLine& l = lines[static_cast<std::size_t>(line)];
  if (field >= l.fields.size()) return {};
  const TextField& f = l.fields[field];
  return text.substr(l.start + f.begin, f.trimmed_end - f.begin);
}

int SourceView::field_at(int line, std::size_t column) const {
  if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return -1;
  const SourceLine& l = lines[static_cast<std::size_t>(line)];
  for (std::size_t k = 0; k < l.fields.size(); ++k) {
    // Field k owns the columns from just after the previous field's comma through its own end, the
    // comma's column included. For "ab, 12" field 0 ends at 2 and field 1 at 6, so column 2 gives
    // 0 and column 3 gives 1.
    const std::size_t from = k == 0 ? 0 : l.fields[k - 1].end + 1;
    if (column >= from && column <= l.fields[k].end) return static_cast<int>(k);
  }
  return -1;
}

TextRange SourceView::field_range(int line, std::size_t field) const {
  if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return {};
  const SourceLine& l = lines[static_cast<std::size_t>(line)];
  if (field >= l.fields.size()) return {};
  return line_range(line, l.fields[field].begin, l.fields[field].trimmed_end);
}

TextRange SourceView::lines_range(int first, int last) const {
  if (lines.empty()) return {};
  // Only `last` is clamped to the view; its end column is that line's length without its line end.
  last = std::clamp(last, 0, static_cast<int>(lines.size()) - 1);
  const SourceLine& l = lines[static_cast<std::size_t>(last)];
  return {{first, 0}, {last, l.end - l.start}};
}

RowPlace SourceView::place(int line) const {
  if (source == Source::kTrain) return RowPlace::kTrain;
  if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return RowPlace::kLineElements;
  // Section 0 is opened by the first header, which can only be a line holding [generale], so that
  // section and the lines before any header read their rows as kGenerale.
  return lines[static_cast<std::size_t>(line)].section <= 0 ? RowPlace::kGenerale
                                                            : RowPlace::kLineElements;
}

TextPosition SourceView::position_of(std::size_t offset) const {
  const auto after =
      std::upper_bound(lines.begin(), lines.end(), offset,
                       [](std::size_t o, const SourceLine& l) { return o < l.start; });
  if (after == lines.begin()) return {};
  const SourceLine& l = *(after - 1);
  return {static_cast<int>(after - lines.begin()) - 1, offset - l.start};
}

SourceView view_source(std::string_view text, Source source) {
  SourceView v;
  v.source = source;
  std::vector<TextLine> lines = cut_lines(text);
  // The empty text still gets one line, so that the view always has a line to point at.
  if (lines.empty()) lines.push_back({});
  v.lines.reserve(lines.size());
  bool generale_seen = false;
  for (const TextLine& cut : lines) {
    SourceLine l;
    // Copies only the TextLine part of the line: start, end and next.
    static_cast<TextLine&>(l) = cut;
    const std::string_view line = text.substr(l.start, l.end - l.start);
    l.fields = cut_fields(line, &l.unclosed_quote);
    const TextField& first = l.fields.front();
    const std::string_view head = line.substr(first.begin, first.trimmed_end - first.begin);
    const int line_index = static_cast<int>(v.lines.size());
    l.kind = kind_of(line, head, l, &generale_seen);
    if (l.kind == LineKind::kRow) l.syntax = row_of(head);
    if (l.kind == LineKind::kHeader) {
      // A new header closes the previous section on the line above it.
      if (!v.sections.empty()) v.sections.back().last_line = line_index - 1;
      v.sections.push_back({line_index, line_index, std::string(head)});
    }
    l.section = static_cast<int>(v.sections.size()) - 1;
    // Every line, the header included, extends the current section, so last_line ends as the line
    // before the next header or the text's last line.
    if (!v.sections.empty()) v.sections.back().last_line = line_index;
    v.lines.push_back(std::move(l));
  }
  return v;
}

}  // namespace sb
