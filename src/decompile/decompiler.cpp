#include "decompile/decompiler.h"

#include <algorithm>

#include "compiler/route_values.h"
#include "decompile/decompiler_parts.h"
#include "sources/ascii.h"

namespace sb {

namespace decompiler {

namespace {

// Only numeric fields are checked, not testo, so an item holding nothing but text counts as not
// station-like.
bool station_like(const oggetto& o) {
  return o.genere != 0 || o.valore_a != 0 || o.valore_b != 0 || o.valore_c != 0 || o.opzione != 0 ||
         o.parametro1 != 0 || o.parametro2 != 0 || o.parametro3 != 0 || o.parametro4 != 0 ||
         o.parametro5 != 0 || o.marca1 != 0 || o.marca2 != 0 || o.marca3 != 0 || o.marca4 != 0 ||
         o.valore_d != 0;
}

// Stations fill the items from 1 up, in the order of their rows; signs the
// items from 80 down, in the order of theirs. A sign whose cell a station's
// end mark took later has left only its text: it is given back as a sign on
// that station's end cell, so that the signs after it keep their items.
void find_signs_and_stations(DecodedScenario& s) {
  // Cells are visited in ascending order, so each item's list in sign_cells is sorted and front()
  // is its lowest cell.
  for (std::size_t c = 0; c < s.cells.size(); ++c) {
    const cella& z = s.cells[c];
    if (z.genere == kSign && z.dato1 >= 0 && z.dato1 <= static_cast<Integer>(kLastSignItem))
      s.sign_cells[static_cast<std::size_t>(z.dato1)].push_back(static_cast<std::int64_t>(c));
    if (z.genere == kStationEnd) s.station_end_cells.push_back(static_cast<std::int64_t>(c));
  }
  s.last_station = 0;
  // last_station ends up as the highest such item, or stays 0 when there is none.
  for (std::size_t i = kFirstStationItem; i <= kLastSignItem; ++i)
    if (station_like(s.items[i]) && !s.sign_cells.contains(i)) s.last_station = i;
  // kLastSignItem + 1 means no sign; sign_cells is a std::map, so begin() is the lowest named
  // item.
  s.lowest_sign = kLastSignItem + 1;
  if (!s.sign_cells.empty()) s.lowest_sign = s.sign_cells.begin()->first;
  for (std::size_t i = s.last_station + 1; i <= kLastSignItem; ++i) {
    if (!s.items[i].testo.empty() && !station_like(s.items[i])) {
      s.lowest_sign = std::min(s.lowest_sign, i);
      break;
    }
  }
  // Item 0 holds a text only as an 81st sign.
  if (s.lowest_sign == 1 && !s.items[0].testo.empty()) s.lowest_sign = 0;
}

}  // namespace

DecodedScenario decoded_scenario(const std::vector<cella>& percorso,
                                 const std::array<oggetto, kItemCount>& oggetti,
                                 std::optional<std::string_view> track_plan) {
  DecodedScenario s;
  s.cells = percorso;
  s.items = oggetti;
  s.track_plan = track_plan;
  // The fixed slots of cell 1 are the compiler's: what the rows put there
  // was 0.
  if (s.cells.size() > 1) {
    s.cells[1].dato1 = 0;
    s.cells[1].dato2 = 0;
  }
  s.items[kScenarioItem].parametro1 = 0;
  s.items[kScenarioItem].valore_d = 0;
  // An empty route gives -1, which runs() and the loops bounded by last_cell treat as no cells.
  s.last_cell = static_cast<std::int64_t>(s.cells.size()) - 1;
  find_signs_and_stations(s);
  return s;
}

void add(Rows& rows, std::string text, RowOrigin origin, Message doubt) {
  rows.push_back({std::move(text), std::move(origin), std::move(doubt), {}});
}

RowOrigin cells(std::int64_t first, std::int64_t last) {
  RowOrigin o;
  o.first_cell = first;
  o.last_cell = last;
  return o;
}

RowOrigin item(std::size_t i, std::vector<std::string_view> fields) {
  RowOrigin o;
  o.item = i;
  o.item_fields = std::move(fields);
  return o;
}

std::string header(Source s, int section) {
  return std::string(section_headers(s)[static_cast<std::size_t>(section)]);
}

std::string_view keyword(Row r) {
  return row_syntax(r).keyword;
}

std::string number(std::int64_t v) {
  return std::to_string(v);
}

// Example: pad(7, 3) gives "  7"; pad(1234, 3) gives "1234" unchanged.
std::string pad(std::int64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Example: generale_row(row, {1, 2}) gives the keyword followed by ",    1,    2".
std::string generale_row(Row row, std::initializer_list<std::int64_t> values) {
  std::string s(keyword(row));
  s += ',';
  bool first = true;
  for (const std::int64_t v : values) {
    if (!first) s += ',';
    first = false;
    s += "    ";
    s += number(v);
  }
  return s;
}

std::string text_field(const std::string& t, Message* doubt) {
  if (t.find_first_of("\r\n") != std::string::npos) {
    *doubt = tr("the text holds a line end, which no field can hold");
  }
  // Empty text is never quoted; otherwise quoting is needed for a comma, a blank at either end, or
  // a leading double quote.
  const bool quote = !t.empty() && (t.find(',') != std::string::npos || is_blank(t.front()) ||
                                    is_blank(t.back()) || t.front() == '"');
  if (!quote) return t;
  // The text is still returned quoted, so the row exists, but the doubt records that it will not
  // read back the same.
  if (t.find('"') != std::string::npos) {
    *doubt = tr("the text holds a double quote and needs quoting, which no field can give");
  }
  std::string s = "\"";
  s += t;
  s += '"';
  return s;
}

Long point_position(std::int64_t c) {
  // Example: cell 3 gives 2 * kCellLength; low32 keeps the result in the Long range.
  return low32(c * kCellLength - kCellLength);
}

Long cell_start_position(std::int64_t c) {
  return low32(c * kCellLength);
}

Message element_doubt(std::int64_t c) {
  if (c == 1) return tr("an element in cell 1, where the compiler keeps its fixed values");
  return {};
}

// Example with last_cell 10: cells 1 to 7 are compared with their predecessors, and cell 8 gets a
// row only when its value is nonzero, even if it equals cell 7's.
std::vector<RunStart> runs(const DecodedScenario& s, CellValue value) {
  std::vector<RunStart> out;
  if (s.cells.empty()) return out;
  const std::int64_t n = s.last_cell;
  out.push_back({0, value(s.cells[0])});
  for (std::int64_t c = 1; c <= n - 3; ++c) {
    const int v = value(s.cell(c));
    if (v != value(s.cell(c - 1))) out.push_back({c, v});
  }
  if (n >= 3 && value(s.cell(n - 2)) != 0) out.push_back({n - 2, value(s.cell(n - 2))});
  return out;
}

Message tail_doubt(const DecodedScenario& s, Byte cella::*field) {
  // With last_cell 0, std::max keeps the start at cell 0 instead of -1.
  for (std::int64_t c = std::max<std::int64_t>(s.last_cell - 1, 0); c <= s.last_cell; ++c) {
    if (s.cell(c).*field != 0) return tr("cell {1} holds a value that no row reaches", number(c));
  }
  return {};
}

RowOrigin run_origin(const DecodedScenario& s, const std::vector<RunStart>& rs, std::size_t i) {
  // Each run ends one cell before the next run starts; the last run ends at last_cell.
  const std::int64_t last = i + 1 < rs.size() ? rs[i + 1].cell - 1 : s.last_cell;
  return cells(rs[i].cell, last);
}

}  // namespace decompiler

std::string DecompiledSource::text() const {
  std::string s;
  for (const DecompiledRow& r : rows) {
    for (const std::string& c : r.comments) {
      s += c;
      s += "\r\n";
    }
    s += r.text;
    s += "\r\n";
  }
  return s;
}

std::string comment_line(std::string_view text) {
  std::string s = "-- ";
  // Example: "a,b\nc" becomes "-- a;b c".
  for (const char c : text) {
    // A comma would end the comment's field, a line end its line.
    if (c == ',') {
      s += ';';
    } else if (c == '\r' || c == '\n') {
      s += ' ';
    } else {
      s += c;
    }
  }
  return s;
}

Decompiled decompile(const std::vector<cella>& percorso,
                     const std::array<oggetto, kItemCount>& oggetti,
                     std::optional<std::string_view> track_plan) {
  const decompiler::DecodedScenario s = decompiler::decoded_scenario(percorso, oggetti, track_plan);
  Decompiled d;
  d.scenario = s.items[kScenarioItem].testo;
  d.treno = s.items[kTrainItem].testo;
  // track_plan only records that bytes were given; whether they decoded is reported separately
  // through track_plan_read by line_source.
  d.track_plan = track_plan.has_value();
  d.line = decompiler::line_source(s, &d.track_plan_read);
  d.train = decompiler::train_source(s);
  return d;
}

}  // namespace sb
