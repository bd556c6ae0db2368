#include "editor/completion.h"

#include <algorithm>

#include "editor/row_patterns.h"
#include "editor/source_view.h"

namespace sb {

namespace {

// A field's name as a tab stop's text: `$`, `}` and `\` stand for
// themselves only after a backslash.
std::string tab_stop_text(std::string_view name) {
  std::string text;
  for (const char c : name) {
    if (c == '$' || c == '}' || c == '\\') text += '\\';
    text += c;
  }
  return text;
}

// "curva${1:d2},  ${2:...}": a curve's keyword holds its class digits; each
// field's tab stop shows its name in `language`.
std::string snippet(const RowSyntax& r, const Language& language) {
  const bool curve = r.keyword == "curva";
  std::string s = curve ? "curva${1:d2}" : std::string(r.keyword);
  int n = curve ? 2 : 1;
  s += ",";
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    if (k > 0) s += ",";
    s += "  ${";
    s += std::to_string(n++);
    s += ":";
    s += tab_stop_text(language.translate(r.fields[k]));
    s += "}";
  }
  return s;
}

// The keyword as an editor without snippets writes it, ready for its first
// field: a field's name would have to be typed over.
std::string plain_keyword(const RowSyntax& r) {
  std::string s = r.keyword == "curva" ? "curvad2" : std::string(r.keyword);
  s += ", ";
  return s;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// Whether the cursor stands where a pattern's rows are read: after
// [generale] (a line source's element rows after its next header), in the
// first field of a row (blanks, then at most a word being typed), with
// nothing but blanks after it. A line past the text's end continues its
// last section.
bool at_row_start(std::string_view text, const SourceView& view, TextPosition at) {
  if (at.line < 0 || view.lines.empty()) return false;
  const auto n = static_cast<std::size_t>(at.line);
  const SourceLine& l = view.lines[std::min(n, view.lines.size() - 1)];
  if (l.section < (view.source == Source::kLine ? 1 : 0)) return false;
  if (n >= view.lines.size()) return true;
  const std::string_view line = text.substr(l.start, l.end - l.start);
  const std::size_t column = std::min(at.character, line.size());
  const std::string_view after = line.substr(column);
  if (!std::all_of(after.begin(), after.end(), blank)) return false;
  std::string_view before = line.substr(0, column);
  while (!before.empty() && blank(before.front())) before.remove_prefix(1);
  return before.find_first_of(",\"[]- \t") == std::string_view::npos;
}

// The first keyword of a pattern's rows, which an author starts to type.
std::string_view first_keyword(std::string_view snippet) {
  return snippet.substr(0, snippet.find(','));
}

void add_patterns(Source source, const Language& language, std::vector<CompletionItem>& items) {
  for (const RowPattern& p : row_patterns()) {
    if (p.source != source) continue;
    std::string label = language.translate(p.label);
    std::string filter(first_keyword(p.snippet));
    filter += " ";
    filter += label;
    items.push_back({std::move(label), CompletionItem::Kind::kPattern, language.translate(p.detail),
                     std::string(p.snippet), snippet_defaults(p.snippet).value_or(""),
                     std::move(filter)});
  }
}

}  // namespace

std::vector<CompletionItem> completions(std::string_view text, Source source, TextPosition at,
                                        const Language& language) {
  std::vector<CompletionItem> items;
  for (const std::string_view header : section_headers(source)) {
    items.push_back({std::string(header), CompletionItem::Kind::kSection, "", std::string(header),
                     std::string(header), ""});
  }
  const SourceView view = view_source(text, source);
  const RowPlace place = view.place(at.line);
  for (const RowSyntax& r : row_syntax_table()) {
    if (r.place != place) continue;
    items.push_back({std::string(r.keyword), CompletionItem::Kind::kKeyword,
                     field_names(r, language), snippet(r, language), plain_keyword(r), ""});
  }
  if (at_row_start(text, view, at)) add_patterns(source, language, items);
  return items;
}

}  // namespace sb
