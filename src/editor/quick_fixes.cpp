/*
 * Builds one optional fix for each warning, in the warnings' order, so the fix at index i belongs
 * to warning i. An empty entry means no fix. A comma-in-text warning quotes the rest of its line.
 * A kilometre length or a short slowdown rewrites a number in metres. An unknown or miscased
 * keyword is replaced by the nearest keyword. Each fix replaces only the range found through the
 * shared `SourceView`.
 */
#include "editor/quick_fixes.h"

#include <string>
#include <utility>

#include "editor/source_view.h"
#include "support/text_encoding.h"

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
  // A case warning looks the word up among the [generale] keywords. Every other warning uses the
  // keywords read at that line's place.
  const RowPlace place =
      w.warning == Warning::kKeywordCase ? RowPlace::kGenerale : view.place(w.at.line);
  const std::optional<std::string_view> near = nearest_keyword(word, place);
  if (!near) return std::nullopt;
  QuickFix fix;
  fix.say(tr("Write `{1}`", *near));
  fix.edit = {view.field_range(w.at.line, k), std::string(*near)};
  return fix;
}

// The text from the field at the warning to the end of its line, quoted.
std::optional<QuickFix> quote_fix(const SourceView& view, std::string_view text,
                                  const WarningAt& w) {
  const int field = view.field_at(w.at.line, w.at.character);
  if (field < 0) return std::nullopt;
  const SourceLine& line = view.lines[static_cast<std::size_t>(w.at.line)];
  const TextRange first = view.field_range(w.at.line, static_cast<std::size_t>(field));
  const TextRange last = view.field_range(w.at.line, line.fields.size() - 1);
  // Field ranges hold columns within the line, so adding `line.start` gives offsets into `text`.
  // The span runs from this field through the last one, commas between them included.
  const std::string_view quoted =
      text.substr(line.start + first.start.character, last.end.character - first.start.character);
  // There is no fix when the span is empty or already holds a double quote.
  if (quoted.empty() || quoted.find('"') != std::string_view::npos) return std::nullopt;
  QuickFix fix;
  fix.say(tr("Put the text in double quotes"));
  std::string replacement = "\"";
  // The edit's text goes to the editor, so the source's Windows-1252 bytes are converted to UTF-8.
  replacement += utf8_from_cp1252(quoted);
  replacement += '"';
  fix.edit = {{first.start, last.end}, std::move(replacement)};
  return fix;
}

// The number of the field at the warning, in kilometres, written in metres.
std::optional<QuickFix> metres_fix(const SourceView& view, std::string_view text,
                                   const WarningAt& w) {
  const int field = view.field_at(w.at.line, w.at.character);
  if (field < 0) return std::nullopt;
  const auto k = static_cast<std::size_t>(field);
  const std::string_view number = view.field_text(text, w.at.line, k);
  // Only a plain number of one to six digits is taken. Since it is digits only and never empty,
  // `std::stol` does not throw. The largest value, 999999 × 1000 = 999999000, fits in a 32-bit
  // long. For example, "12" becomes "12000".
  if (number.empty() || number.size() > 6 ||
      number.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const std::string metres = std::to_string(std::stol(std::string(number)) * 1000);
  QuickFix fix;
  fix.say(tr("Write {1} (metres)", metres));
  fix.edit = {view.field_range(w.at.line, k), metres};
  return fix;
}

}  // namespace

bool has_quick_fix(Warning w) {
  return w == Warning::kUnknownKeyword || w == Warning::kKeywordCase ||
         w == Warning::kTextWithComma || w == Warning::kLengthInKilometres ||
         w == Warning::kShortSlowdown;
}

std::vector<std::optional<QuickFix>> quick_fixes(std::string_view text, Source source,
                                                 const std::vector<WarningAt>& warnings) {
  std::vector<std::optional<QuickFix>> fixes;
  // The view is built at most once, when the first warning that passes the check below needs it.
  std::optional<SourceView> view;  // cut only when a warning has a fix
  for (const WarningAt& w : warnings) {
    // Warnings without a fix, or with no line, still get an empty entry so that the indexes stay
    // aligned.
    if (!has_quick_fix(w.warning) || w.at.line < 0) {
      fixes.emplace_back();
      continue;
    }
    if (!view) view = view_source(text, source);
    // A warning on a line past the view's lines gets no fix.
    if (static_cast<std::size_t>(w.at.line) >= view->lines.size()) {
      fixes.emplace_back();
    } else if (w.warning == Warning::kTextWithComma) {
      fixes.push_back(quote_fix(*view, text, w));
    } else if (w.warning == Warning::kLengthInKilometres || w.warning == Warning::kShortSlowdown) {
      fixes.push_back(metres_fix(*view, text, w));
    } else {
      fixes.push_back(keyword_fix(*view, text, w));
    }
  }
  return fixes;
}

}  // namespace sb
