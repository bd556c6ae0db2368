#include "editor/formatting.h"

#include <algorithm>
#include <map>

#include "editor/source_view.h"
#include "sources/ascii.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

bool numeric_field(const SourceLine& l, std::size_t field) {
  return !(l.syntax->ends_with_text && field + 1 == l.fields.size());
}

// A row that the formatter may write again: a known keyword with all its
// fields on its line, and no quote left open.
bool formattable(const SourceLine& l) {
  return l.kind == LineKind::kRow && !l.unclosed_quote &&
         l.fields.size() == 1 + l.syntax->fields.size();
}

// The columns of a section: the width of its keywords, and of each field of
// each kind of row.
struct Columns {
  std::size_t keyword = 0;
  std::map<const RowSyntax*, std::vector<std::size_t>> fields;
};

std::vector<Columns> columns_of(const SourceView& v) {
  std::vector<Columns> columns(v.sections.size());
  for (const SourceLine& l : v.lines) {
    if (!formattable(l) || l.section < 0) continue;
    Columns& c = columns[static_cast<std::size_t>(l.section)];
    c.keyword = std::max(c.keyword, l.fields[0].end - l.fields[0].begin);
    std::vector<std::size_t>& widths = c.fields[l.syntax];
    widths.resize(l.fields.size(), 0);
    for (std::size_t k = 1; k < l.fields.size(); ++k) {
      widths[k] = std::max(widths[k], l.fields[k].end - l.fields[k].begin);
    }
  }
  return columns;
}

// Appends a formattable row in its section's columns, with its line end.
void append_row(std::string& out, std::string_view text, const SourceLine& l, const Columns& c) {
  const std::string_view line = text.substr(l.start, l.end - l.start);
  const std::vector<std::size_t>& widths = c.fields.at(l.syntax);
  const std::size_t line_start = out.size();
  const TextField& k0 = l.fields[0];
  out.append(line.substr(k0.begin, k0.end - k0.begin));
  out.push_back(',');
  out.append(c.keyword - (k0.end - k0.begin), ' ');
  for (std::size_t k = 1; k < l.fields.size(); ++k) {
    const TextField& f = l.fields[k];
    const std::size_t width = f.end - f.begin;
    if (k > 1) out.push_back(',');
    out.append(2, ' ');
    if (numeric_field(l, k - 1)) out.append(widths[k] - width, ' ');
    out.append(line.substr(f.begin, width));
  }
  // No blanks at the end of the line: those of a last empty field or of a
  // closing text, which the reader drops all the same.
  while (out.size() > line_start && is_blank(out.back())) out.pop_back();
  out.append(text.substr(l.end, l.next - l.end));
}

}  // namespace

std::string format_source(std::string_view text, Source source, int first_line, int last_line) {
  const SourceView v = view_source(text, source);
  const std::vector<Columns> columns = columns_of(v);
  std::vector<bool> chosen(v.sections.size(), false);
  for (std::size_t s = 0; s < v.sections.size(); ++s) {
    chosen[s] = v.sections[s].header_line <= last_line && v.sections[s].last_line >= first_line;
  }
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const SourceLine& l : v.lines) {
    if (!formattable(l) || l.section < 0 || !chosen[static_cast<std::size_t>(l.section)]) {
      out.append(text.substr(l.start, l.next - l.start));
    } else {
      append_row(out, text, l, columns[static_cast<std::size_t>(l.section)]);
    }
  }
  return out;
}

std::vector<TextEdit> formatting_edits(std::string_view text, Source source, int first_line,
                                       int last_line, const std::vector<std::size_t>& unmapped) {
  const std::string formatted = format_source(text, source, first_line, last_line);
  const SourceView before = view_source(text, source);
  const SourceView after = view_source(formatted, source);
  std::vector<TextEdit> edits;
  if (before.lines.size() != after.lines.size()) return edits;  // never: lines stay lines
  for (std::size_t n = 0; n < before.lines.size(); ++n) {
    const SourceLine& b = before.lines[n];
    const SourceLine& a = after.lines[n];
    const std::string_view old_line = text.substr(b.start, b.end - b.start);
    const std::string_view new_line = std::string_view(formatted).substr(a.start, a.end - a.start);
    if (old_line == new_line) continue;
    const bool holds_unmapped = std::any_of(
        unmapped.begin(), unmapped.end(), [&](std::size_t o) { return o >= b.start && o < b.end; });
    if (holds_unmapped) continue;
    edits.push_back(
        {line_range(static_cast<int>(n), 0, old_line.size()), utf8_from_cp1252(new_line)});
  }
  return edits;
}

}  // namespace sb
