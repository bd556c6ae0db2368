#include "editor/completion.h"

#include "editor/source_view.h"

namespace sb {

namespace {

// "curva${1:d2},  ${2:...}": a curve's keyword holds its class digits.
std::string snippet(const RowSyntax& r) {
  const bool curve = r.keyword == "curva";
  std::string s = curve ? "curva${1:d2}" : std::string(r.keyword);
  int n = curve ? 2 : 1;
  s += ",";
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    if (k > 0) s += ",";
    s += "  ${";
    s += std::to_string(n++);
    s += ":";
    s += r.fields[k];
    s += "}";
  }
  return s;
}

std::string fields_of(const RowSyntax& r) {
  std::string detail;
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    if (k > 0) detail += ", ";
    detail += r.fields[k];
  }
  return detail;
}

}  // namespace

std::vector<CompletionItem> completions(std::string_view text, Source source, int line) {
  std::vector<CompletionItem> items;
  for (const std::string_view header : section_headers(source)) {
    items.push_back({std::string(header), CompletionItem::Kind::kSection, "", std::string(header)});
  }
  const RowPlace place = view_source(text, source).place(line);
  for (const RowSyntax& r : row_syntax_table()) {
    if (r.place != place) continue;
    items.push_back(
        {std::string(r.keyword), CompletionItem::Kind::kKeyword, fields_of(r), snippet(r)});
  }
  return items;
}

}  // namespace sb
