/*
 * Builds a tree for an editor's outline: one entry for each section of the source, from its header
 * line through its last line, holding one child for each row line inside it. `row_entry` names a
 * row. A `stazione` row that has all its fields is named by its closing text, with its kilometre
 * as the detail. Any other row is named by its keyword, followed by the kilometre when its first
 * field is a position in metres. Names go from Windows-1252 to UTF-8 last, after the words are
 * joined.
 */
#include "editor/outline.h"

#include "compiler/route_values.h"
#include "editor/source_view.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

// "km 3+200" for a position field written in metres; the text as written
// when it is no plain number (an empty field is 0, as the reader reads it).
std::string position_words(std::string_view metres_text) {
  // Digits build up in `m`. Any other character, or a value above 100000000, returns the text as
  // written, so `m` never overflows. For example, "1200" gives "km " plus kilometre_text(1200),
  // and "" gives kilometre_text(0).
  long long m = 0;
  for (const char c : metres_text) {
    if (c < '0' || c > '9') return std::string(metres_text);
    m = m * 10 + (c - '0');
    if (m > 100000000) return std::string(metres_text);
  }
  std::string words = "km ";
  words += kilometre_text(static_cast<double>(m));
  return words;
}

OutlineEntry row_entry(const SourceView& view, std::string_view text, int n) {
  const SourceLine& l = view.lines[static_cast<std::size_t>(n)];
  const RowSyntax& r = *l.syntax;
  OutlineEntry e;
  std::string name;
  // The closing text is the name only when every field is present. A shorter station row is named
  // by its keyword, like any other row.
  if (r.ends_with_text && r.keyword == "stazione" && l.fields.size() == 1 + r.fields.size()) {
    name = std::string(view.field_text(text, n, l.fields.size() - 1));
    e.kind = OutlineKind::kStation;
  }
  // A kilometre is added only outside [generale], and only when the row's first field is named in
  // metres.
  const bool positioned = r.place != RowPlace::kGenerale && l.fields.size() > 1 &&
                          std::string_view(r.fields[0]).find("(m)") != std::string_view::npos;
  const std::string km = positioned ? position_words(view.field_text(text, n, 1)) : "";
  if (name.empty()) {
    name = std::string(view.field_text(text, n, 0));
    if (!km.empty()) {
      name += " ";
      name += km;
    }
  }
  e.name = utf8_from_cp1252(name);
  if (e.kind == OutlineKind::kStation) e.detail = km;
  e.range = e.selection = view.lines_range(n, n);
  return e;
}

}  // namespace

std::vector<OutlineEntry> outline(std::string_view text, Source source) {
  const SourceView view = view_source(text, source);
  std::vector<OutlineEntry> sections;
  for (const SourceSection& s : view.sections) {
    OutlineEntry section;
    section.name = utf8_from_cp1252(s.name);
    section.kind = OutlineKind::kSection;
    section.range = view.lines_range(s.header_line, s.last_line);
    section.selection = view.lines_range(s.header_line, s.header_line);
    for (int n = s.header_line + 1; n <= s.last_line; ++n) {
      if (view.lines[static_cast<std::size_t>(n)].kind == LineKind::kRow) {
        section.children.push_back(row_entry(view, text, n));
      }
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

}  // namespace sb
