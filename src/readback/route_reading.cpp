/*
 * Turns route cells and item-table entries into lists of DecodedValue for the tools. Each value
 * carries a translatable label, an English name for scripts and terminal text, and a text value
 * also carries UTF-8 for JSON. element_values picks fields by cell kind, while item_reading
 * chooses an item's role by its index and contents, words the fields it knows, and for all but
 * stations adds every other non-zero or non-empty schema field under its schema name. CellFilter
 * selects cells by kind, repetition and metre range, and kind_named resolves a kind typed as a
 * number or as a prefix of its name. Item texts are Windows-1252 and are converted for the
 * terminal with controls escaped, or for reading with controls replaced.
 */
#include "readback/route_reading.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "sources/row_syntax.h"
#include "support/text_encoding.h"
#include "translation/language.h"

namespace sb {

namespace {

// A value's name for scripts is the English of its label.
DecodedValue number(Message label, double v, std::string_view unit = "") {
  DecodedValue d;
  // The English is said before the label is moved into d.label; swapping the two lines would say a
  // moved-from message.
  d.name = english().say(label);
  d.label = std::move(label);
  char buf[32];
  // Without a format, to_chars gives the shortest form that reads back exactly, so 22.0 prints as
  // "22" and 0.5 as "0.5".
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  d.text.assign(buf, r.ptr);
  if (!unit.empty()) {
    d.text += ' ';
    d.text += unit;
  }
  d.number = v;
  return d;
}

DecodedValue text(Message label, std::string shown, std::string json) {
  DecodedValue d;
  d.name = english().say(label);
  d.label = std::move(label);
  d.text = std::move(shown);
  d.json_text = std::move(json);
  d.is_text = true;
  return d;
}

// A text of the item table, trimmed of its padding.
std::string_view trimmed(std::string_view testo) {
  const std::size_t first = testo.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // "  AB  " gives first 2 and last 3, so "AB". A text of only spaces, or none, gives an empty
  // view.
  return testo.substr(first, testo.find_last_not_of(' ') - first + 1);
}

// A text in quotes, for the terminal. Built by appending: GCC 12's restrict
// check misreads "\"" + text in a release build.
std::string quoted_for_terminal(std::string_view cp1252) {
  std::string s = "\"";
  s += terminal_text(cp1252);
  s += '"';
  return s;
}

void add_named_item(std::vector<DecodedValue>& v, const cella& c,
                    const std::array<oggetto, kItemCount>* oggetti, Message what) {
  const std::optional<std::size_t> item = named_item(c);
  if (!item) {
    v.push_back(number(tr("item"), c.dato1));
    // `said` is the translated wording, while `text` gets the English suffix.
    v.back().said = tr("{1} (no such item)", v.back().text);
    v.back().text += " (no such item)";
    return;
  }
  v.push_back(number(tr("item"), static_cast<double>(*item)));
  // Without the item table only the index is shown, not the item's text.
  if (oggetti == nullptr) return;
  const oggetto& o = (*oggetti)[*item];
  const std::string_view t = trimmed(o.testo);
  v.push_back(text(std::move(what), quoted_for_terminal(t), utf8_from_cp1252(t)));
  // A station end also shows the station's time, taken from valore_d.
  if (c.genere == kStationEnd)
    v.push_back(text(tr("time"), clock_text(o.valore_d), clock_text(o.valore_d)));
}

}  // namespace

std::vector<DecodedValue> element_values(const cella& c,
                                         const std::array<oggetto, kItemCount>* oggetti) {
  std::vector<DecodedValue> v;
  switch (c.genere) {
    case kSignal: {
      const SignalFields s = signal_fields(c);
      const std::pair<const char*, int> fields[] = {
          {"sx", s.sx}, {"s1", s.s1}, {"s2", s.s2}, {"s3", s.s3}, {"rapp", s.rapp},
          {"dx", s.dx}, {"d1", s.d1}, {"d2", s.d2}, {"d3", s.d3}, {"tempo", s.tempo}};
      // All ten signal fields are listed, zeros included.
      for (const auto& [name, value] : fields) v.push_back(number(plain(name), value));
      break;
    }
    case kSlowdownEnd:
    case kSlowdownStart:
    case kSlowdownWarning:
      v.push_back(number(plain("v"), c.dato1, "km/h"));
      // d_v is listed only when non-zero, and f_tt is left out for a warning.
      if (c.dato2 != 0) v.push_back(number(plain("d_v"), c.dato2));
      if (c.genere != kSlowdownWarning) v.push_back(number(plain("f_tt"), c.dato3));
      break;
    case kBeforeWarning:
      v.push_back(number(tr("cell_before_warning"), c.dato1));
      break;
    case kSpeedBoards: {
      const Integer dati[] = {c.dato1, c.dato2, c.dato3};
      const char* names[][2] = {{"vas", "vad"}, {"vbs", "vbd"}, {"vcs", "vcd"}};
      // The first speed of each of the three boards is always listed; the second, in the loop
      // below, only when it is not 0.
      for (int i = 0; i < 3; ++i)
        v.push_back(number(plain(names[i][0]), board_speeds(dati[i]).set_s, "km/h"));
      v.push_back(number(plain("strisces"), stripes_s(c)));
      for (int i = 0; i < 3; ++i) {
        if (board_speeds(dati[i]).set_d != 0) {
          v.push_back(number(plain(names[i][1]), board_speeds(dati[i]).set_d, "km/h"));
        }
      }
      v.push_back(number(plain("strisced"), stripes_d(c)));
      break;
    }
    case kStationEnd:
      add_named_item(v, c, oggetti, tr("station"));
      break;
    case kMark:
      v.push_back(number(tr("value"), c.dato1));
      break;
    case kSign:
      add_named_item(v, c, oggetti, tr("text"));
      break;
    // Other kinds give only the avviso and montagna values below.
    default:
      break;
  }
  if (c.avviso != 0) v.push_back(number(plain("avviso"), c.avviso));
  if (c.montagna != 0) v.push_back(number(plain("montagna"), c.montagna));
  return v;
}

double cell_metre(const cella& c, std::size_t index) {
  const CellKindInfo* kind = cell_kind(c.genere);
  // A kind missing from the table is placed at the cell start.
  const Placement p = kind == nullptr ? Placement::kCellStart : kind->placement;
  return metre_of(p, static_cast<std::int64_t>(index));
}

bool CellFilter::keeps(const std::vector<cella>& percorso, std::size_t i) const {
  const cella& c = percorso[i];
  if (kind && c.genere != *kind) return false;
  // A cell equal to the one before is dropped. The first cell is always kept.
  if (changes && i > 0 && c == percorso[i - 1]) return false;
  if (from || to) {
    const double m = cell_metre(c, i);
    // Both bounds are inclusive: with from 100 and to 200, a cell at 200 is kept and one at 200.5
    // is dropped.
    if (from && m < *from) return false;
    if (to && m > *to) return false;
  }
  return true;
}

namespace {

// `text` starts with `start`, in any ASCII letter case.
bool starts_with_folded(std::string_view text, std::string_view start) {
  const auto lower = [](char c) {
    // Only ASCII letters fold; every other byte compares as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The size check comes first, so std::equal never reads past `text`.
  return start.size() <= text.size() &&
         std::equal(start.begin(), start.end(), text.begin(),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

KindMatch kind_named(std::string_view name, const Language& language) {
  KindMatch m;
  int n = 0;
  const auto r = std::from_chars(name.data(), name.data() + name.size(), n);
  // A whole decimal name from 0 to 255 is taken as the kind itself, listed or not: "7" gives 7.
  // "300", "-1" and "7x" fall through to the name search.
  if (!name.empty() && r.ec == std::errc{} && r.ptr == name.data() + name.size() && n >= 0 &&
      n <= 255) {
    m.kind = static_cast<Byte>(n);
    return m;
  }
  // Without this, an empty name would be a prefix of every name.
  if (name.empty()) return m;
  // Each kind by its English name, then by the language's where it differs.
  std::vector<std::pair<std::string, Byte>> names;
  for (const CellKindInfo& k : cell_kind_table()) names.emplace_back(std::string(k.name), k.genere);
  if (!language.is_english()) {
    for (const CellKindInfo& k : cell_kind_table()) {
      std::string said = language.say(kind_name_text(k.genere));
      // A translated name is added only where it differs, so a name is not listed twice.
      if (said != k.name) names.emplace_back(std::move(said), k.genere);
    }
  }
  std::vector<Byte> fitted;
  for (const auto& [kind_name, genere] : names) {
    if (!starts_with_folded(kind_name, name)) continue;
    // A whole name wins over the longer names it starts
    // ("abbattimento mark").
    if (kind_name.size() == name.size()) return {genere, {}};
    m.candidates.push_back(kind_name);
    // A kind reached by both its English and its translated name is counted once, while candidates
    // keeps both spellings.
    if (std::find(fitted.begin(), fitted.end(), genere) == fitted.end()) fitted.push_back(genere);
  }
  // With two or more kinds fitting the prefix, kind stays unset and candidates lists the names to
  // offer.
  if (fitted.size() == 1) m.kind = fitted.front();
  return m;
}

std::string readable_text(std::string_view testo) {
  std::string s;
  for (const char ch : trimmed(testo)) {
    const char32_t c = cp1252_code_point(static_cast<unsigned char>(ch));
    // Control code points become U+FFFD, so a stored control character cannot reach the output as
    // it is.
    append_utf8(s, is_control(c) ? U'\uFFFD' : c);
  }
  return s;
}

std::string terminal_text(std::string_view cp1252) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  // This reserve is only a lower bound, since a UTF-8 sequence can take several bytes per input
  // byte.
  s.reserve(cp1252.size());
  for (const char ch : cp1252) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t c = cp1252_code_point(b);
    if (is_control(c)) {
      // A control's code point is its byte.
      s += "\\x";
      s.push_back(kHex[b >> 4]);
      // The byte 0x1B gives "\x1B": the high nibble first, then the low one.
      s.push_back(kHex[b & 15]);
    } else {
      append_utf8(s, c);
    }
  }
  return s;
}

}  // namespace sb

namespace sb {

namespace {

DecodedValue kilometres(Message label, Long metres) {
  DecodedValue d = number(std::move(label), metres);
  // The number stays in metres; only the shown text is in kilometres.
  d.text = kilometre_text(metres);
  return d;
}

// A text of an item, trimmed: quoted for the terminal, in UTF-8 for JSON.
DecodedValue quoted(Message label, std::string_view testo) {
  const std::string_view t = trimmed(testo);
  return text(std::move(label), quoted_for_terminal(t), utf8_from_cp1252(t));
}

Message keyword_of(Row row) {
  return plain(std::string(row_syntax(row).keyword));
}

// The name of a row's field without its unit: "range start (m)" gives
// "range start".
std::string field_of(Row row, std::size_t i) {
  const std::string_view f = row_syntax(row).fields[i];
  // When there is no " (", find gives npos and the whole field name is kept.
  return std::string(f.substr(0, f.find(" (")));
}

// A value of a reference item: named by its row's field, labelled for people.
DecodedValue reference_value(std::size_t i, Long value, bool is_kilometre) {
  static constexpr std::string_view kLabels[] = {N_("range start"), N_("range end"),
                                                 N_("third value")};
  // The label comes from kLabels, but the script name is then replaced by field i of the
  // kProgressivaUno row. `i` must be 0, 1 or 2.
  DecodedValue d = is_kilometre ? kilometres(tr(kLabels[i]), value) : number(tr(kLabels[i]), value);
  d.name = field_of(Row::kProgressivaUno, i);
  return d;
}

bool has_numbers(const oggetto& o) {
  bool any = false;
  visit_fields(o, [&](std::string_view, const auto& v) {
    // Text fields are ignored: any non-zero number makes the item count as holding numbers.
    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, Text>) any = any || v != 0;
  });
  return any;
}

// A station: the fields of its `stazione` row, in the row's order, those
// that hold only a flag or a parameter when they are not 0.
void station_values(const oggetto& o, std::vector<DecodedValue>& v) {
  v.push_back(quoted(tr("name"), o.testo));
  v.push_back(number(tr("kind"), o.genere));
  v.push_back(kilometres(tr("position"), o.valore_c));
  v.push_back(kilometres(tr("area start"), o.valore_a));
  v.push_back(kilometres(tr("area end"), o.valore_b));
  v.push_back(text(tr("time"), clock_text(o.valore_d), clock_text(o.valore_d)));
  const std::pair<const char*, int> rest[] = {
      {"opzione", o.opzione},       {"marca4", o.marca4},         {"marca3", o.marca3},
      {"parametro1", o.parametro1}, {"parametro2", o.parametro2}, {"marca1", o.marca1},
      {"parametro3", o.parametro3}, {"parametro4", o.parametro4}, {"parametro5", o.parametro5},
      {"marca2", o.marca2}};
  for (const auto& [name, value] : rest) {
    // Flags and parameters are listed only when not 0.
    if (value != 0) v.push_back(number(plain(name), value));
  }
}

// Items 81 to 86, from the [generale] rows and the compiler. Returns the
// schema fields it worded.
std::vector<std::string_view> fixed_item(const oggetto& o, std::size_t i, ItemReading& r) {
  auto& v = r.values;
  if (i == kLineItem) {
    r.role_text = tr("line and train");
    v.push_back(number(keyword_of(Row::kPercentualeMassaFrenata), o.valore_a));
    v.push_back(kilometres(keyword_of(Row::kLunghezzaPercorso), o.valore_b));
    v.push_back(number(keyword_of(Row::kNumeroVetture), o.valore_c));
    // The returned names let item_reading skip these fields in its generic pass, so no value is
    // shown twice.
    return {"valore_a", "valore_b", "valore_c"};
  }
  if (i == kScenarioItem) {
    r.role_text = tr("scenario");
    v.push_back(number(keyword_of(Row::kSfondoUno), o.valore_a));
    v.push_back(number(keyword_of(Row::kSfondoTre), o.valore_b));
    v.push_back(number(keyword_of(Row::kSfondoDue), o.valore_c));
    v.push_back(quoted(tr("identifier"), o.testo));
    v.push_back(number(tr("fixed value"), o.parametro1));
    v.push_back(number(tr("check code"), o.valore_d));
    return {"valore_a", "valore_b", "valore_c", "testo", "parametro1", "valore_d"};
  }
  if (i == kTrainItem) {
    r.role_text = tr("train");
    const Message repetition = plain("ripetizione segnali");
    v.push_back(quoted(tr("number"), o.testo));
    v.push_back(kilometres(tr("{1} start", repetition), o.valore_a));
    v.push_back(kilometres(tr("{1} end", repetition), o.valore_b));
    v.push_back(number(tr("{1} codes", repetition), o.valore_c));
    v.push_back(number(keyword_of(Row::kSabbia), o.parametro1));
    std::vector<std::string_view> worded = {"testo", "valore_a", "valore_b", "valore_c",
                                            "parametro1"};
    // A clock that no `orologio` row gives stays as its three fields.
    if (o.parametro3 >= 0 && o.parametro4 >= 0 && o.parametro4 < 60 && o.parametro5 >= 0 &&
        o.parametro5 < 60) {
      const std::string t =
          clock_text(std::int64_t{o.parametro3} * 3600 + o.parametro4 * 60 + o.parametro5);
      v.push_back(text(keyword_of(Row::kOrologio), t, t));
      worded.insert(worded.end(), {"parametro3", "parametro4", "parametro5"});
    }
    return worded;
  }
  // Every fixed item that is not one of the three above is read as a kilometric reference.
  r.role_text = tr("kilometric reference");
  v.push_back(reference_value(0, o.valore_a, true));
  v.push_back(reference_value(1, o.valore_b, true));
  v.push_back(reference_value(2, o.valore_c, false));
  return {"valore_a", "valore_b", "valore_c"};
}

}  // namespace

ItemReading item_reading(const std::array<oggetto, kItemCount>& oggetti, std::size_t i) {
  ItemReading r;
  // at() throws std::out_of_range for an index of kItemCount or more.
  const oggetto& o = oggetti.at(i);
  std::vector<std::string_view> worded;
  // The order matters: a fixed index wins whatever it holds, a station needs a number, and a sign
  // needs text and no number. Text together with numbers below kFirstStationItem counts as other.
  if (i >= kReferenceItemA) {
    worded = fixed_item(o, i, r);
  } else if (has_numbers(o) && i >= kFirstStationItem) {
    // The k-th `stazione` row fills item k.
    r.role_text = tr("station ({1} row {2})", keyword_of(Row::kStazione), i);
    r.role = english().say(r.role_text);
    station_values(o, r.values);
    // A station returns here, skipping the generic pass below.
    return r;
  } else if (!o.testo.empty() && !has_numbers(o)) {
    // The first `cartello_indicatore` row fills item 80, the 81st item 0.
    r.role_text =
        tr("sign ({1} row {2})", keyword_of(Row::kCartelloIndicatore), kLastSignItem + 1 - i);
    r.values.push_back(quoted(tr("text"), o.testo));
    worded = {"testo"};
  } else {
    // The item is unused only when every number is 0 and the text is empty.
    r.role_text = has_numbers(o) || !o.testo.empty() ? tr("other") : tr("unused");
  }
  r.role = english().say(r.role_text);
  // Each schema field not worded above is added under its own name, when non-zero or non-empty.
  visit_fields(o, [&](std::string_view name, const auto& v) {
    if (std::find(worded.begin(), worded.end(), name) != worded.end()) return;
    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Text>) {
      if (!v.empty()) r.values.push_back(quoted(plain(std::string(name)), v));
    } else if (v != 0) {
      r.values.push_back(number(plain(std::string(name)), v));
    }
  });
  return r;
}

}  // namespace sb
