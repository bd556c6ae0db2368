// A GNU gettext catalogue in its text form (.po), read by our own small
// reader so that the same catalogue, built into the program, serves every
// platform. The reader takes any bytes: input it cannot read is refused with
// its line, never read past, and its sizes are bounded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sb {

struct CatalogueEntry {
  std::string context;      // msgctxt; empty when none
  std::string english;      // msgid
  std::string translation;  // msgstr (msgstr[0] for an entry with plurals)
  bool fuzzy = false;       // marked "#, fuzzy": a guess not yet reviewed
  int line = 0;             // the line of its msgid, 1-based
};

struct CatalogueError {
  int line = 0;
  std::string reason;
};

struct CatalogueFile {
  std::vector<CatalogueEntry> entries;  // in the file's order, the header included
  std::optional<CatalogueError> error;  // when set, `entries` holds those read before it
};

// The bounds of what the reader takes: a catalogue beyond them is refused.
inline constexpr std::size_t kMaxCatalogueBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxCatalogueEntries = 20000;

CatalogueFile read_catalogue(std::string_view po_text);

// The translations to use: every entry with a non-empty msgstr that is not
// fuzzy, the header and entries with a context left out, keyed by msgid.
using Translations = std::unordered_map<std::string, std::string>;
Translations usable_translations(const CatalogueFile& file);

}  // namespace sb
