/*
 * Builds Language values for English, the pseudo-language and each built-in catalogue, and renders
 * text and messages through them. A catalogue language parses its .po text once, in
 * from_catalogue, and translate then looks each English text up, falling back to the English when
 * it is missing. pseudo_text marks strings visibly, and chosen_language picks a code from locale
 * settings.
 */
#include "translation/language.h"

#include <array>

#include "translation/catalogue_texts.h"

namespace sb {

namespace {

// The program's catalogues, built in from po/.
struct BuiltInCatalogue {
  std::string_view code;
  std::string_view po_text;
};
// Adding a catalogue here makes it speakable, nameable and listed in codes(), since all three loop
// over this array.
constexpr std::array<BuiltInCatalogue, 1> kCatalogues = {{{"it", catalogue_texts::kItalian}}};

constexpr std::string_view kPseudoCode = "pseudo";

// The accented form of an ASCII letter, as UTF-8.
std::string_view accented(char c) {
  static constexpr std::array<std::string_view, 26> kLower = {
      "à", "ƀ", "ç", "ð", "è", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "ɱ",
      "ñ", "õ", "þ", "ǫ", "ŕ", "š", "ţ", "ù", "ṽ", "ŵ", "ẋ", "ý", "ž"};
  static constexpr std::array<std::string_view, 26> kUpper = {
      "À", "Ɓ", "Ç", "Ð", "È", "Ƒ", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "Ṁ",
      "Ñ", "Õ", "Þ", "Ǫ", "Ŕ", "Š", "Ţ", "Ù", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
  if (c >= 'a' && c <= 'z') return kLower[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z') return kUpper[static_cast<std::size_t>(c - 'A')];
  // Non-letters map to an empty view, which pseudo_text reads as keeping the character unchanged.
  return {};
}

// The language part of a locale name: "it" of "it_IT.UTF-8@euro".
std::string language_of(std::string_view locale) {
  // find_first_of gives npos when there is no separator, and substr then takes the whole name.
  const std::size_t end = locale.find_first_of("_.@");
  return std::string(locale.substr(0, end));
}

}  // namespace

bool Language::speaks_to_people(std::string_view code) {
  // The pseudo-language is left out here, so neither accepted_language nor chosen_language ever
  // selects it.
  if (code == "en") return true;
  for (const BuiltInCatalogue& c : kCatalogues)
    if (c.code == code) return true;
  return false;
}

std::optional<Language> Language::named(std::string_view code) {
  if (code == "en") return Language();
  if (code == kPseudoCode) {
    Language l;
    l.kind_ = Kind::kPseudo;
    l.code_ = std::string(kPseudoCode);
    return l;
  }
  for (const BuiltInCatalogue& c : kCatalogues)
    if (c.code == code) return from_catalogue(std::string(code), c.po_text);
  return std::nullopt;
}

Language Language::from_catalogue(std::string code, std::string_view po_text) {
  Language l;
  l.kind_ = Kind::kCatalogue;
  l.code_ = std::move(code);
  // A catalogue that cannot be read whole still gives what was read before
  // the fault; the test of the catalogues keeps the built-in ones sound.
  l.translations_ = usable_translations(read_catalogue(po_text));
  return l;
}

std::vector<std::string_view> Language::codes() {
  std::vector<std::string_view> all{"en"};
  for (const BuiltInCatalogue& c : kCatalogues) all.push_back(c.code);
  all.push_back(kPseudoCode);
  return all;
}

std::string Language::translate(std::string_view english) const {
  switch (kind_) {
    case Kind::kEnglish:
      return std::string(english);
    case Kind::kPseudo:
      return pseudo_text(english);
    case Kind::kCatalogue:
      break;
  }
  const auto it = translations_.find(std::string(english));
  // A missing translation falls back to the English text itself.
  return it == translations_.end() ? std::string(english) : it->second;
}

std::string Language::say(const Message& m) const {
  // A plain message is used as it is; otherwise each argument is said first, recursively, and then
  // placed into the translated text.
  if (m.plain) return m.text;
  std::vector<std::string> parts;
  parts.reserve(m.args.size());
  for (const Message& a : m.args) parts.push_back(say(a));
  return fill_places(translate(m.text), parts);
}

const Language& english() {
  static const Language kEnglish;
  return kEnglish;
}

std::string pseudo_text(std::string_view english) {
  // Example: "at" becomes "[àţ]".
  std::string out = "[";
  bool quoted = false;
  for (std::size_t i = 0; i < english.size(); ++i) {
    const char c = english[i];
    // Text between backticks is copied unaccented, and braces inside it are not treated as places.
    if (c == '`') quoted = !quoted;
    if (c == '{' && !quoted) {
      // A place stays as it is, to be filled.
      const std::size_t close = english.find('}', i);
      // Only a brace span in which placeholders() finds places is kept whole; any other brace and
      // what follows are handled as ordinary text.
      if (close != std::string_view::npos &&
          !placeholders(english.substr(i, close + 1 - i)).empty()) {
        out.append(english.substr(i, close + 1 - i));
        i = close;
        continue;
      }
    }
    const std::string_view a = quoted ? std::string_view() : accented(c);
    if (a.empty()) {
      out += c;
    } else {
      out.append(a);
    }
  }
  return out + "]";
}

std::string chosen_language(const LocaleSettings& s) {
  // The first non-empty of lc_all, lc_messages, lang and system decides the locale.
  const std::string locale = !s.lc_all.empty()        ? s.lc_all
                             : !s.lc_messages.empty() ? s.lc_messages
                             : !s.lang.empty()        ? s.lang
                                                      : s.system;
  const std::string base = language_of(locale);
  // A C or POSIX locale, or none at all, gives English and ignores the language list.
  if (base.empty() || base == "C" || base == "POSIX") return "en";
  if (s.language.empty()) return Language::speaks_to_people(base) ? base : "en";
  std::string_view list = s.language;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string code = language_of(list.substr(0, colon));
    // Each colon-separated entry is reduced to its language part, and the first the program speaks
    // wins: "fr:it_IT" gives "it", since fr is neither en nor a built-in catalogue.
    if (Language::speaks_to_people(code)) return code;
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return "en";
}

}  // namespace sb
