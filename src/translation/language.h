// The language the tools speak to a person: English, a language of the
// catalogues built into the program, or the pseudo-language of the tests.
// One object, chosen at the start of a run and passed down; what scripts read
// (codes, names, keys, exit statuses, the bytes of every file written) never
// depends on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation/catalogue.h"
#include "translation/message.h"

namespace sb {

class Language {
 public:
  // English: every message as its template says it.
  Language() = default;

  // The language of a code ("en", "it", "pseudo"); none for a code the
  // program does not speak.
  static std::optional<Language> named(std::string_view code);

  // A language made from a catalogue's text, for the tests.
  static Language from_catalogue(std::string code, std::string_view po_text);

  // The codes `named` takes, in the order --help lists them.
  static std::vector<std::string_view> codes();

  // Whether a code names a language the program speaks to people: English
  // and the catalogues built in, never the pseudo-language of the tests,
  // which only --lang chooses.
  static bool speaks_to_people(std::string_view code);

  const std::string& code() const { return code_; }
  bool is_english() const { return kind_ == Kind::kEnglish; }
  bool is_pseudo() const { return kind_ == Kind::kPseudo; }

  // The translation of one English template; the English when the catalogue
  // has none.
  std::string translate(std::string_view english) const;

  // A message in this language, its places filled.
  std::string say(const Message& m) const;

 private:
  enum class Kind { kEnglish, kCatalogue, kPseudo };
  Kind kind_ = Kind::kEnglish;
  std::string code_ = "en";
  Translations translations_;
};

// The constant English language, for code that speaks to no person in
// particular (and the default of the tools' environment).
const Language& english();

// A template in the pseudo-language: each letter outside `quoted` pieces
// and places accented, the whole in brackets ("[Ŝîĝñ àţ {1} ɱ]"), so that a
// text that bypassed the catalogue shows plain and a longer text shows
// whether the layout holds.
std::string pseudo_text(std::string_view english);

// What the user's system says of the language, as the platform layer reads
// it: the GNU variables, and on Windows the user's interface language.
struct LocaleSettings {
  std::string language;     // LANGUAGE: a colon-separated list of preferences
  std::string lc_all;       // LC_ALL
  std::string lc_messages;  // LC_MESSAGES
  std::string lang;         // LANG
  std::string system;       // the system's own choice ("it_IT"); empty elsewhere
};

// The code of the language to speak, by GNU gettext's order: the locale of
// messages is the first set of LC_ALL, LC_MESSAGES and LANG (the system's
// choice when none is set). In the C locale, English; else, when LANGUAGE is
// set, the first of its languages that the program speaks; else the locale's
// language. English when the program speaks none of them.
std::string chosen_language(const LocaleSettings& settings);

}  // namespace sb
