// The route as an author reads it: each cell with its kilometre, the name of
// its kind and its values in the author's units (km/h, per mille, clock
// times, a signal by the fields of its `segnale` row, the text of a sign).
// The decoding rules themselves are in compiler/route_values.h; this file
// only words them, for `dump` and `diff`; dump.h prints them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/route_model.h"
#include "translation/language.h"
#include "translation/message.h"

namespace sb {

// One decoded value of a cell: its name, its text for the table and its
// value for JSON (a number, or a text when `is_text`). The name and the text
// are English, for scripts; `label` and `said` are the same for people in any
// language (a field or keyword name stays as it is in every language).
struct DecodedValue {
  std::string name;
  std::string text;  // "95 km/h", "\"P.L.\""
  Message label;     // the name for people
  Message said;      // the text for people, when it holds words; else `text`
  double number = 0;
  std::string json_text;  // UTF-8, for is_text
  bool is_text = false;
};

// The values of a cell beyond its speed, gradient and adhesion: those of
// its element, by kind, then its approach code and mountain kind when set.
// `oggetti` gives the texts of signs and the names of stations; without it
// only their item numbers are shown.
std::vector<DecodedValue> element_values(const cella& c,
                                         const std::array<oggetto, kItemCount>* oggetti);

// The metre at which the element of cell `index` stands (the cell's start
// for a free cell), by the placement of its kind.
double cell_metre(const cella& c, std::size_t index);

// An item of the item table as an author reads it: its role, with the row of
// the sources that filled it ("station (stazione row 2)", "sign
// (cartello_indicatore row 1)", "train"), and its values in the author's
// units: positions as kilometres (their metres for JSON), times as clock
// times, texts for the terminal, the values of the [generale] rows under
// their keywords. Every field that the role does not word and that is not
// 0 follows under its schema name, so that nothing the file holds is
// hidden.
struct ItemReading {
  std::string role;  // English, for scripts
  Message role_text;
  std::vector<DecodedValue> values;
};
ItemReading item_reading(const std::array<oggetto, kItemCount>& oggetti, std::size_t item);

// Which cells a readable dump shows.
struct CellFilter {
  std::optional<Byte> kind{};    // only cells of this kind
  std::optional<double> from{};  // metres, inclusive
  std::optional<double> to{};    // metres, inclusive
  bool changes = false;          // only cells unlike the one before them
  bool keeps(const std::vector<cella>& percorso, std::size_t i) const;
};

// An item's text for people, in UTF-8: the blanks that pad it trimmed, each
// control character (which no author means in a name or a sign) shown as
// U+FFFD, so that the text is safe in SVG and HTML alike.
std::string readable_text(std::string_view testo);

// An item's or a row's Windows-1252 text for a terminal, in UTF-8, as it
// stands (padding kept, so that texts that differ only there still differ):
// each control character (C0, DEL, C1 and the code page's unassigned bytes)
// as \xNN, so that no text of a compiled file can move the cursor, clear the
// screen or retitle the window, and two texts that differ show differently.
// Every tool prints UTF-8 on every platform, whether to a terminal, a pipe or
// a file (the Windows console program switches its console to UTF-8); only
// the files the tools write for the simulator keep Windows-1252.
std::string terminal_text(std::string_view cp1252);

// The values as the tables show them, in `say`'s language: "sx 1, v 60 km/h".
template <typename Say>
std::string values_text(const std::vector<DecodedValue>& values, Say&& say) {
  std::string s;
  for (const DecodedValue& v : values) {
    if (!s.empty()) s += ", ";
    s += say(v.label);
    s += ' ';
    s += v.said.empty() ? v.text : say(v.said);
  }
  return s;
}

// The kind an author names: its whole name ("signal", "speed indicator
// boards"), or the start of one name only ("station" for "station end
// mark", "speed" for the boards), in any letter case, or its number. The
// English names are taken in every language, and the names `language` gives
// the kinds (as its tables show them: "segnale") too.
// `kind` is empty when no kind answers, or when the start fits several
// kinds: `candidates` then lists the names it fits ("slowdown" fits three).
struct KindMatch {
  std::optional<Byte> kind;
  std::vector<std::string> candidates;
};
KindMatch kind_named(std::string_view name, const Language& language = english());

}  // namespace sb
