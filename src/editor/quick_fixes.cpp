#include "editor/quick_fixes.h"

#include "editor/source_view.h"

namespace sb {

namespace {

std::optional<QuickFix> keyword_fix(const SourceView& view, std::string_view text,
                                    const WarningAt& w) {
  // The misspelt keyword may stand anywhere on its line: after a row with a
  // field too many, say.
  const int field = view.field_at(w.at.line, w.at.character);
  if (field < 0) return std::nullopt;
  const auto k = static_cast<std::size_t>(field);
  const std::string_view word = view.field_text(text, w.at.line, k);
  const RowPlace place =
      w.warning == Warning::kKeywordCase ? RowPlace::kGenerale : view.place(w.at.line);
  const std::optional<std::string_view> near = nearest_keyword(word, place);
  if (!near) return std::nullopt;
  QuickFix fix;
  fix.title = "Write `";
  fix.title += *near;
  fix.title += "`";
  fix.edit = {view.field_range(w.at.line, k), std::string(*near)};
  return fix;
}

}  // namespace

std::vector<std::optional<QuickFix>> quick_fixes(std::string_view text, Source source,
                                                 const std::vector<WarningAt>& warnings) {
  std::vector<std::optional<QuickFix>> fixes;
  std::optional<SourceView> view;  // cut only when a warning has a fix
  for (const WarningAt& w : warnings) {
    if (w.warning != Warning::kUnknownKeyword && w.warning != Warning::kKeywordCase) {
      fixes.emplace_back();
      continue;
    }
    if (!view) view = view_source(text, source);
    fixes.push_back(keyword_fix(*view, text, w));
  }
  return fixes;
}

}  // namespace sb
