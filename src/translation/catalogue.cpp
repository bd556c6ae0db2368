/*
 * Parses .po text line by line into CatalogueFile entries, then filters them into a
 * msgid-to-msgstr map. Reader yields lines and counts them, keyword() names the field a line
 * opens, and target() picks the string that a quoted part goes into. An EntryBuilder collects one
 * entry until a comment, or a new msgctxt or msgid after its msgstr, closes it. Any malformed line
 * stops the reading and records the line number, keeping the entries already closed.
 */
#include "translation/catalogue.h"

#include <utility>

namespace sb {

namespace {

struct Reader {
  std::string_view text;
  std::size_t at = 0;
  int line = 0;

  // The next line without its end; false at the end of the text.
  bool next(std::string_view* out) {
    if (at >= text.size()) return false;
    // A last line without '\n' ends at the text's end; at then passes the size and the next call
    // returns false, so a final newline yields no empty line.
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(at, end - at);
    // Drops the carriage return of a CRLF line ending.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    at = end + 1;
    ++line;
    *out = l;
    return true;
  }
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A quoted string of C escapes, appended to `out`; the reason when it is not one.
std::optional<std::string> append_quoted(std::string_view s, std::string* out) {
  s = trim(s);
  // Both quotes must be present after trimming; a lone " fails the size check.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return "a string in double quotes";
  s = s.substr(1, s.size() - 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') return "a double quote inside a string, not escaped";
    if (s[i] != '\\') {
      *out += s[i];
      continue;
    }
    if (++i == s.size()) return "a string ending in a backslash";
    switch (s[i]) {
      case 'n':
        *out += '\n';
        break;
      case 't':
        *out += '\t';
        break;
      case 'r':
        *out += '\r';
        break;
      case '"':
        *out += '"';
        break;
      case '\\':
        *out += '\\';
        break;
      default:
        return "an escape other than \\n \\t \\r \\\" \\\\";
    }
  }
  return std::nullopt;
}

enum class Field { kNone, kContext, kEnglish, kPlural, kTranslation, kOtherPlural };

struct EntryBuilder {
  CatalogueEntry entry;
  Field field = Field::kNone;
  bool has_english = false;
  bool has_translation = false;
  bool pending_fuzzy = false;
  bool started = false;
};

// The keyword that begins a line, and the field it opens.
std::optional<Field> keyword(std::string_view* l) {
  // Order matters: msgstr[0] must come before msgstr[, which would otherwise take it as another
  // plural form. A keyword also needs a space or tab after it, so msgid does not match
  // msgid_plural.
  static constexpr std::pair<std::string_view, Field> kKeywords[] = {
      {"msgctxt", Field::kContext},     {"msgid_plural", Field::kPlural},
      {"msgid", Field::kEnglish},       {"msgstr[0]", Field::kTranslation},
      {"msgstr[", Field::kOtherPlural}, {"msgstr", Field::kTranslation},
  };
  for (const auto& [word, field] : kKeywords) {
    if (l->substr(0, word.size()) != word) continue;
    std::string_view rest = l->substr(word.size());
    if (field == Field::kOtherPlural) {
      const std::size_t close = rest.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      rest = rest.substr(close + 1);
    }
    if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) continue;
    *l = rest;
    return field;
  }
  return std::nullopt;
}

// Plural forms, and msgstr[1] and later, are read and checked but go into the caller's scratch
// string.
std::string* target(EntryBuilder& b, std::string* ignored) {
  switch (b.field) {
    case Field::kContext:
      return &b.entry.context;
    case Field::kEnglish:
      return &b.entry.english;
    case Field::kTranslation:
      return &b.entry.translation;
    default:
      return ignored;
  }
}

}  // namespace

CatalogueFile read_catalogue(std::string_view po_text) {
  CatalogueFile file;
  if (po_text.size() > kMaxCatalogueBytes) {
    file.error = CatalogueError{0, "a catalogue larger than 4 MiB"};
    return file;
  }
  Reader r{po_text};
  EntryBuilder b;
  auto fail = [&](std::string reason) {
    file.error = CatalogueError{r.line, std::move(reason)};
    // Each caller returns this result at once, so entries holds only those closed before the
    // faulty line.
    return file;
  };
  auto finish = [&]() -> bool {
    // Having begun nothing is not an error, but an entry lacking msgid or msgstr is.
    if (!b.started) return true;
    if (!b.has_english || !b.has_translation) return false;
    file.entries.push_back(std::move(b.entry));
    b = EntryBuilder{};
    return true;
  };
  std::string_view l;
  std::string ignored;
  while (r.next(&l)) {
    l = trim(l);
    if (l.empty()) continue;
    if (l.front() == '#') {
      // A comment ends the entry before it; "#," carries the flags of the next.
      if (b.has_translation && !finish()) return fail("an entry without msgid or msgstr");
      if (l.substr(0, 2) == "#," && l.find("fuzzy") != std::string_view::npos)
        b.pending_fuzzy = true;
      continue;
    }
    if (l.front() == '"') {
      if (b.field == Field::kNone) return fail("a string that continues no keyword");
      if (auto reason = append_quoted(l, target(b, &ignored))) return fail(*reason);
      continue;
    }
    const std::optional<Field> field = keyword(&l);
    if (!field) return fail("a line that is neither a keyword, a string nor a comment");
    if ((*field == Field::kContext || *field == Field::kEnglish) && b.has_translation) {
      if (!finish()) return fail("an entry without msgid or msgstr");
    }
    // Once 20000 entries are stored, any further keyword line fails.
    if (file.entries.size() >= kMaxCatalogueEntries) return fail("more than 20000 entries");
    if (!b.started) {
      b.started = true;
      // The fuzzy flag seen since the last entry moves to this one and is cleared.
      b.entry.fuzzy = std::exchange(b.pending_fuzzy, false);
    }
    b.field = *field;
    if (*field == Field::kEnglish) {
      if (b.has_english) return fail("a second msgid in one entry");
      b.has_english = true;
      b.entry.line = r.line;
    }
    if (*field == Field::kTranslation) {
      if (!b.has_english) return fail("a msgstr before its msgid");
      if (b.has_translation) return fail("a second msgstr in one entry");
      b.has_translation = true;
    }
    if (auto reason = append_quoted(l, target(b, &ignored))) return fail(*reason);
  }
  if (!finish()) return fail("the file ends inside an entry");
  return file;
}

Translations usable_translations(const CatalogueFile& file) {
  Translations t;
  for (const CatalogueEntry& e : file.entries) {
    // The header entry has an empty msgid, so it is skipped here; for a repeated msgid, emplace
    // keeps the first.
    if (e.english.empty() || e.translation.empty() || e.fuzzy || !e.context.empty()) continue;
    t.emplace(e.english, e.translation);
  }
  return t;
}

}  // namespace sb
