#include "views/diff.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "compiler/cell_kinds.h"
#include "compiler/compiled_files.h"
#include "compiler/route_values.h"
#include "readback/record_changes.h"
#include "readback/route_reading.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

std::string km(double metres) {
  return kilometre_text(metres);
}

// A difference said as `m`; its English text, for scripts, is the English of
// the same message.
void add(std::vector<Difference>& out, const char* topic, Message m,
         std::optional<double> metre = {}) {
  std::string english_text = english().say(m);
  out.push_back({topic, std::move(english_text), metre, std::move(m)});
}

// The parts of a list, one after another: "sx 1, s1 2".
Message list_of(const std::vector<Message>& parts) {
  Message m;
  for (const Message& part : parts) {
    // TRANSLATORS: a list of values, one after another: "sx 1, s1 2".
    m = m.empty() ? part : tr("{1}, {2}", m, part);
  }
  return m;
}

// A name or text of the scenario for the report: UTF-8, its controls as \xNN
// (terminal_text), so that no compiled file can drive the terminal.
std::string utf8(std::string_view cp1252) {
  return terminal_text(cp1252);
}

// Runs of cells over which a decoded value differs between a and b with the
// same pair of values: "speed limit 95 → 80 km/h from 12+300 to 14+000".
void compare_runs(const std::vector<cella>& a, const std::vector<cella>& b, std::size_t cells,
                  const char* topic, const char* what, const char* unit,
                  const std::function<int(const cella&)>& value, std::vector<Difference>& out) {
  std::size_t i = 0;
  while (i < cells) {
    const int va = value(a[i]);
    const int vb = value(b[i]);
    if (va == vb) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < cells && value(a[j]) == va && value(b[j]) == vb) ++j;
    const double from = static_cast<double>(i) * kCellLength;
    const double to = static_cast<double>(j) * kCellLength;
    // `what` is a table entry marked where the caller names it.
    add(out, topic,
        tr("{1} {2} \u2192 {3}{4} from {5} to {6}", tr(what), va, vb, unit, km(from), km(to)),
        from);
    i = j;
  }
}

// The values of an element that say what it is: its approach code and
// mountain kind belong to the cells around, and its item number to the
// order of the item table, not to the element.
std::vector<DecodedValue> values_of(const cella& c,
                                    const std::array<oggetto, kItemCount>& oggetti) {
  std::vector<DecodedValue> v = element_values(c, &oggetti);
  std::erase_if(v, [](const DecodedValue& d) {
    return d.name == "avviso" || d.name == "montagna" || d.name == "item";
  });
  return v;
}

// A value as people read it: its label and its text.
Message said_text(const DecodedValue& v) {
  return v.said.empty() ? plain(v.text) : v.said;
}

Message worded(const std::vector<DecodedValue>& values) {
  std::vector<Message> parts;
  for (const DecodedValue& v : values) parts.push_back(tr("{1} {2}", v.label, said_text(v)));
  return list_of(parts);
}

// "s1 2 → 3": the values of the same name that differ, and those that only
// one of the two has.
Message changed_values(const std::vector<DecodedValue>& a, const std::vector<DecodedValue>& b) {
  std::vector<Message> parts;
  for (const DecodedValue& x : a) {
    const auto y =
        std::find_if(b.begin(), b.end(), [&](const DecodedValue& v) { return v.name == x.name; });
    if (y == b.end()) {
      parts.push_back(tr("{1} {2} \u2192 none", x.label, said_text(x)));
    } else if (y->text != x.text) {
      parts.push_back(tr("{1} {2} \u2192 {3}", x.label, said_text(x), said_text(*y)));
    }
  }
  for (const DecodedValue& y : b) {
    const bool in_a =
        std::any_of(a.begin(), a.end(), [&](const DecodedValue& v) { return v.name == y.name; });
    if (!in_a) parts.push_back(tr("{1} none \u2192 {2}", y.label, said_text(y)));
  }
  return list_of(parts);
}

using Elements = std::map<std::pair<double, Byte>, std::vector<DecodedValue>>;

// The elements of a route by metre and kind, the station ends and the
// mountain marks left out (stations and spans are compared on their own).
Elements elements_of(const CompiledScenario& s) {
  Elements e;
  for (std::size_t i = 0; i < s.percorso.size(); ++i) {
    const cella& c = s.percorso[i];
    if (c.genere == kFree || c.genere == kMountainMark || c.genere == kStationEnd) continue;
    e[{cell_metre(c, i), c.genere}] = values_of(c, s.oggetti);
  }
  return e;
}

Message kind_name(Byte genere) {
  return cell_kind(genere) == nullptr ? tr("element of kind {1}", genere) : kind_name_text(genere);
}

void compare_elements(const CompiledScenario& a, const CompiledScenario& b,
                      std::vector<Difference>& out) {
  const Elements ea = elements_of(a);
  const Elements eb = elements_of(b);
  auto ia = ea.begin();
  auto ib = eb.begin();
  while (ia != ea.end() || ib != eb.end()) {
    const bool take_a = ib == eb.end() || (ia != ea.end() && ia->first < ib->first);
    const bool take_b = ia == ea.end() || (ib != eb.end() && ib->first < ia->first);
    if (take_a) {
      const auto [metre, genere] = ia->first;
      add(out, "element", tr("{1} removed at {2}", kind_name(genere), km(metre)), metre);
      ++ia;
    } else if (take_b) {
      const auto [metre, genere] = ib->first;
      const Message values = worded(ib->second);
      add(out, "element",
          values.empty() ? tr("{1} added at {2}", kind_name(genere), km(metre))
                         : tr("{1} added at {2} ({3})", kind_name(genere), km(metre), values),
          metre);
      ++ib;
    } else {
      const Message changes = changed_values(ia->second, ib->second);
      if (!changes.empty()) {
        const auto [metre, genere] = ia->first;
        add(out, "element", tr("{1} at {2}: {3}", kind_name(genere), km(metre), changes), metre);
      }
      ++ia;
      ++ib;
    }
  }
}

// A text in quotes, in UTF-8. Built by appending: GCC 12's restrict check
// misreads "\"" + text in a release build.
std::string quoted_text(std::string_view cp1252) {
  std::string s = "\"";
  s += utf8(cp1252);
  s += '"';
  return s;
}

// The fields of two items that differ, "valore_b 162000 → 163000", but
// for the one named `skip`; a text in quotes, in UTF-8.
std::string field_changes(const oggetto& a, const oggetto& b, std::string_view skip = "") {
  return worded_changes(record_changes(a, b), quoted_text, skip);
}

void compare_stations(const CompiledScenario& a, const CompiledScenario& b,
                      std::vector<Difference>& out) {
  const std::vector<Station> sa = stations_of(a.oggetti);
  const std::vector<Station> sb_ = stations_of(b.oggetti);
  std::vector<bool> matched(sb_.size(), false);
  for (const Station& x : sa) {
    const auto it = std::find_if(sb_.begin(), sb_.end(), [&](const Station& y) {
      return y.name == x.name && !matched[static_cast<std::size_t>(&y - sb_.data())];
    });
    const std::string name = utf8(x.name);
    if (it == sb_.end()) {
      add(out, "station", tr("station {1} removed (was at {2})", name, km(x.position)),
          static_cast<double>(x.position));
      continue;
    }
    matched[static_cast<std::size_t>(it - sb_.begin())] = true;
    if (it->position != x.position) {
      add(out, "station",
          tr("station {1} moved from {2} to {3}", name, km(x.position), km(it->position)),
          static_cast<double>(x.position));
    }
    if (it->time != x.time) {
      add(out, "station",
          tr("station {1} time {2} \u2192 {3}", name, clock_text(x.time), clock_text(it->time)),
          static_cast<double>(it->position));
    }
    oggetto oa = a.oggetti[x.item];
    oggetto ob = b.oggetti[it->item];
    // The area moves with the station: only a change of its size is news.
    // In 64 bits: the difference of two 32-bit fields may not fit in 32.
    const auto moved = [](Long from, Long to) { return std::int64_t{to} - from; };
    const std::int64_t shift = moved(oa.valore_c, ob.valore_c);
    if (moved(oa.valore_a, ob.valore_a) == shift && moved(oa.valore_b, ob.valore_b) == shift) {
      oa.valore_a = ob.valore_a;
      oa.valore_b = ob.valore_b;
    }
    oa.valore_c = ob.valore_c;
    oa.valore_d = ob.valore_d;
    oa.testo = ob.testo;
    const std::string rest = field_changes(oa, ob);
    if (!rest.empty()) {
      add(out, "station", tr("station {1}: {2}", name, rest), static_cast<double>(it->position));
    }
  }
  for (std::size_t i = 0; i < sb_.size(); ++i) {
    if (matched[i]) continue;
    add(out, "station", tr("station {1} added at {2}", utf8(sb_[i].name), km(sb_[i].position)),
        static_cast<double>(sb_[i].position));
  }
}

Message item_role(std::size_t i) {
  if (i >= kReferenceItemA && i <= kReferenceItemC) return tr("kilometric reference");
  if (i == kLineItem) return tr("line and train");
  if (i == kScenarioItem) return tr("scenario");
  if (i == kTrainItem) return tr("train");
  return tr("item");
}

// A finite distance with one decimal, all its digits however large: the
// points of a damaged plan may lie 1e300 m apart.
std::string one_decimal(double metres) {
  // The longest is DBL_MAX's 309 digits, a sign, the point and the decimal.
  std::array<char, 320> buf{};
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), metres, std::chars_format::fixed, 1);
  return std::string(buf.data(), r.ptr);
}

// The track plan: from which metre the points differ, and by how much at most.
void compare_track_plans(const CompiledScenario& a, const CompiledScenario& b,
                         std::vector<Difference>& out) {
  if (a.track_plan == b.track_plan) return;
  if (!a.track_plan || !b.track_plan) {
    add(out, "track_plan", a.track_plan ? tr("track plan removed") : tr("track plan added"));
    return;
  }
  std::vector<TrackValue> xa, ya, xb, yb;
  FormatError e;
  if (!decode_track_plan(*a.track_plan, &xa, &ya, &e) ||
      !decode_track_plan(*b.track_plan, &xb, &yb, &e)) {
    add(out, "track_plan", tr("track plan differs (one of them does not decode)"));
    return;
  }
  const std::size_t n = std::min(xa.size(), xb.size());
  std::optional<std::size_t> first;
  double most = 0;
  for (std::size_t m = 0; m < n; ++m) {
    if (xa[m] == xb[m] && ya[m] == yb[m]) continue;
    if (!first) first = m;
    const double d = std::hypot(xa[m].value - xb[m].value, ya[m].value - yb[m].value);
    if (std::isfinite(d)) most = std::max(most, d);
  }
  if (!first && xa.size() != xb.size()) first = n;
  if (!first) return;
  // The metre with its thousands apart ("12 345"), built by appending: GCC
  // 12 takes an insert into the string for overlapping copies.
  const std::string digits = std::to_string(*first);
  std::string metre = digits.substr(0, digits.size() > 3 ? digits.size() - 3 : 0);
  if (!metre.empty()) metre += ' ';
  metre += digits.substr(metre.empty() ? 0 : digits.size() - 3);
  const std::string apart = one_decimal(most);
  add(out, "track_plan",
      xa.size() == xb.size()
          ? tr("track plan differs from metre {1} on, up to {2} m apart", metre, apart)
          : tr("track plan differs from metre {1} on, up to {2} m apart; it has {3} points, then "
               "{4}",
               metre, apart, xa.size(), xb.size()),
      static_cast<double>(*first));
}

// The cells along the line: the running values over stretches, the
// elements, the approach codes and the route's length.
void compare_cells(const CompiledScenario& a, const CompiledScenario& b,
                   std::vector<Difference>& out) {
  const std::size_t cells = std::min(a.percorso.size(), b.percorso.size());
  compare_runs(a.percorso, b.percorso, cells, "speed", N_("speed limit"), " km/h", speed_limit_kmh,
               out);
  compare_runs(a.percorso, b.percorso, cells, "gradient", N_("gradient"), " \u2030",
               gradient_per_mille, out);
  compare_runs(
      a.percorso, b.percorso, cells, "adhesion", N_("adhesion"), "",
      [](const cella& c) { return int{c.aderenza}; }, out);
  compare_runs(
      a.percorso, b.percorso, cells, "mountain", N_("mountain kind"), "",
      [](const cella& c) { return int{c.montagna}; }, out);
  compare_elements(a, b, out);
  // Approach codes follow the signals and stations: said only when nothing
  // else explains them.
  if (out.empty()) {
    compare_runs(
        a.percorso, b.percorso, cells, "approach", N_("approach code"), "",
        [](const cella& c) { return int{c.avviso}; }, out);
  }
  if (a.percorso.size() != b.percorso.size()) {
    add(out, "route", tr("the route has {1} cells, then {2}", a.percorso.size(), b.percorso.size()),
        static_cast<double>(cells) * kCellLength);
  }
}

// Items 81 to 86, the check code aside, and then the check codes.
void compare_items(const CompiledScenario& a, const CompiledScenario& b,
                   std::vector<Difference>& out) {
  for (std::size_t i = kReferenceItemA; i < kItemCount; ++i) {
    const std::string changes =
        field_changes(a.oggetti[i], b.oggetti[i], i == kScenarioItem ? "valore_d" : "");
    if (!changes.empty()) {
      add(out, "item", tr("{1} (item {2}): {3}", item_role(i), i, changes));
    }
  }
  const bool route_code_differs =
      a.percorso.size() > 1 && b.percorso.size() > 1 && a.percorso[1].dato2 != b.percorso[1].dato2;
  if (route_code_differs ||
      a.oggetti[kScenarioItem].valore_d != b.oggetti[kScenarioItem].valore_d) {
    add(out, "check_codes", tr("check codes differ"));
  }
}

// Whatever else differs in the records (a free cell's values, such as the
// fixed value of cell 1, or an item that no station or element shows): the
// first such cell, else the first such item, so that two scenarios that
// differ are never called the same.
void compare_rest(const CompiledScenario& a, const CompiledScenario& b,
                  std::vector<Difference>& out) {
  const std::size_t cells = std::min(a.percorso.size(), b.percorso.size());
  for (std::size_t i = 0; i < cells; ++i) {
    if (a.percorso[i] == b.percorso[i]) continue;
    add(out, "route", tr("cell {1} at {2} differs", i, km(static_cast<double>(i) * kCellLength)),
        static_cast<double>(i) * kCellLength);
    return;
  }
  for (std::size_t i = 0; i < kReferenceItemA; ++i) {
    if (a.oggetti[i] == b.oggetti[i]) continue;
    add(out, "item", tr("item {1}: {2}", i, field_changes(a.oggetti[i], b.oggetti[i])));
    return;
  }
}

}  // namespace

std::vector<Difference> compare_scenarios(const CompiledScenario& a, const CompiledScenario& b) {
  std::vector<Difference> out;
  // Equal records say nothing, however many: only the track plan is left.
  if (a.percorso == b.percorso && a.oggetti == b.oggetti) {
    compare_track_plans(a, b, out);
    return out;
  }
  compare_stations(a, b, out);
  compare_cells(a, b, out);
  compare_track_plans(a, b, out);
  compare_items(a, b, out);
  if (out.empty()) compare_rest(a, b, out);
  return out;
}

std::string differences_text(const std::vector<Difference>& d, const Language& language) {
  if (d.empty()) return language.say(tr("the two scenarios are the same")) + "\n";
  std::string s;
  for (const Difference& x : d) {
    s += language.say(x.said);
    s += '\n';
  }
  return s;
}

std::string differences_json(const std::vector<Difference>& d) {
  nlohmann::json j;
  j["same"] = d.empty();
  j["differences"] = nlohmann::json::array();
  for (const Difference& x : d) {
    nlohmann::json e = {{"topic", x.topic}, {"text", x.text}};
    e["metre"] = x.metre ? nlohmann::json(*x.metre) : nlohmann::json(nullptr);
    j["differences"].push_back(e);
  }
  return j.dump(2) + "\n";
}

}  // namespace sb
