// Quick fixes: the keyword meant, for a misspelt keyword and for a
// [generale] keyword written in capitals; a text cut at a comma put in
// double quotes; kilometres written for metres made metres.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/warnings.h"
#include "editor/text_range.h"
#include "sources/row_syntax.h"
#include "translation/language.h"

namespace sb {

// A warning whose field begins at `at`.
struct WarningAt {
  Warning warning;
  TextPosition at;
};

struct QuickFix {
  // The title as a message for any language, and in English, UTF-8:
  // "Write `pendenza`"; set both with `say`.
  Message text;
  std::string title;
  TextEdit edit;

  void say(Message m) {
    title = english().say(m);
    text = std::move(m);
  }
};

// Whether a warning may have a fix.
bool has_quick_fix(Warning w);

// The fix of each warning, in the order given: for kUnknownKeyword and
// kKeywordCase, the keyword nearest to the field's text among those read
// there (in [generale] for kKeywordCase); for kTextWithComma, the text from
// its field to the end of its line in double quotes (none when it holds a
// quote); for kLengthInKilometres and kShortSlowdown, the number times 1000.
// None for another warning, a place with no field, or a word that no
// keyword is near.
std::vector<std::optional<QuickFix>> quick_fixes(std::string_view text, Source source,
                                                 const std::vector<WarningAt>& warnings);

}  // namespace sb
