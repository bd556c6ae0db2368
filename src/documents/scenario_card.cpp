/*
 * Lays out the train card of a scenario as text lines. The timetable, the tunnels and the speed
 * boards become card rows, the card breaks split those rows into plans, and each plan becomes one
 * card: a header, its rows, empty rows up to the table's size, then a separator. An empty form
 * closes the document. The header values stay the same for every card except the two stations,
 * which each card takes from its own rows. Widths and alignments change with the card's number to
 * match the built-in card. The second part checks the names that the options give, and reports the
 * first one the scenario lacks.
 */
#include "documents/scenario_card.h"

#include <algorithm>

#include "compiler/route_values.h"
#include "documents/card_frame.h"
#include "documents/card_plan.h"
#include "documents/document_lines.h"
#include "sources/row_syntax.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

using namespace card_frame;

// The header's values of one card.
struct Header {
  // The brace initialisers in train_card_text and add_form rely on this field order.
  std::string treno, from, to, highest, category, braked, classification, mass;
};

// "7.35": hours and minutes, the seconds dropped.
std::string time_text(std::int64_t seconds) {
  // The times come from 32-bit fields, so their magnitude never overflows.
  std::string text = seconds < 0 ? "-" : "";
  // The minutes are truncated toward zero and the sign is written separately: 25500 s is 425 min,
  // which prints "7.05", and -90 s prints "-0.01".
  const std::int64_t minutes = (seconds < 0 ? -seconds : seconds) / 60;
  const std::int64_t mm = minutes % 60;
  text += std::to_string(minutes / 60);
  text += mm < 10 ? ".0" : ".";
  text += std::to_string(mm);
  return text;
}

// Cuts by bytes, since the names are single-byte Windows-1252.
std::string cut(std::string_view name, std::size_t width) {
  return std::string(name.substr(0, std::min(name.size(), width)));
}

// Card n of count. The "SCHEDA n/count" line counts the empty form, so for the form itself n
// equals count.
void add_header(std::vector<std::string>& out, std::size_t n, std::size_t count, const Header& h) {
  out.emplace_back(kFrameTop);
  out.push_back(
      " |                   |" +
      fit(std::string(20, ' ') + "SCHEDA " + std::to_string(n) + "/" + std::to_string(count), 45) +
      "|              |");
  out.push_back(" |" + fit("   TRENO n." + h.treno, 19) + "|" +
                fit(std::string(19, ' ') + "da: " + cut(h.from, kCardHeaderNameWidth), 45) + "|" +
                fit("    V" + h.highest + " " + h.category, 14) + "|");
  out.push_back(" |___________________|" +
                fit(std::string(20, ' ') + "a: " + cut(h.to, kCardHeaderNameWidth), 45) + "|" +
                fit("     " + h.braked + "%", 14) + "|");
  out.emplace_back(kFrameClose);
  out.emplace_back(kBoxesTop);
  out.emplace_back(kBoxTitles);
  // Card 1 sets its classification one column to the left.
  out.push_back(" |" + fit(std::string(n == 1 ? 7 : 8, ' ') + h.classification, 19) +
                "|              |" + fit("      " + h.mass + "T", 19) + "|");
  out.emplace_back(kBoxesBottom);
  out.emplace_back("");
  out.emplace_back(kTableTop);
  out.emplace_back(kHeading1);
  out.emplace_back(kHeading2);
  out.emplace_back(kRule);
}

}  // namespace

namespace {

enum class Join { kNone, kOpening, kEnding };

// What a card is laid out from.
struct CardContext {
  const std::vector<CardRow>& rows;
  const std::vector<TimetableStation>& timetable;
  const DocumentOptions& o;
};

// A linear search; if a station is listed twice, the later entry wins. Returns nullptr when the
// station has no stop.
const StopTime* stop_of(const DocumentOptions& o, const std::string& name) {
  const StopTime* found = nullptr;
  for (const StopTime& s : o.stops)
    if (s.station == name) found = &s;
  return found;
}

// A limit missing from the table prints unchanged as its own running speed: 95 with no entry
// prints 95.
int running_speed(const DocumentOptions& o, int limit) {
  const auto it = o.running_speeds.find(limit);
  return it == o.running_speeds.end() ? limit : it->second;
}

// The time cell of a station row on card n: the first station shows its
// departure, the last its arrival, a stop both (its arrival alone where a
// card ends at it), any other station its one time.
std::string time_cell(const CardContext& c, const CardRow& row, std::size_t n, Join join) {
  // Boards and portals get a blank 16-column cell.
  if (row.kind != CardRow::Kind::kStation) return std::string(16, ' ');
  const TimetableStation& s = c.timetable[row.station];
  // Stations for which untimed_passing holds show no time at all.
  if (s.untimed_passing()) return std::string(16, ' ');
  const StopTime* stop = stop_of(c.o, s.name);
  const std::string own = time_text(s.time);
  // A stop's departure is given in minutes and is scaled to seconds; with no departure the train
  // source's time is used.
  const auto departure_of = [&](const StopTime& t) {
    return t.departure ? time_text(std::int64_t{*t.departure} * 60) : own;
  };
  std::string arrival, departure;
  if (row.station == 0) {
    departure = stop ? departure_of(*stop) : own;
  } else if (row.station + 1 == c.timetable.size()) {
    arrival = stop ? time_text(std::int64_t{stop->arrival} * 60) : own;
  } else if (stop) {
    arrival = time_text(std::int64_t{stop->arrival} * 60);
    // On a card that ends at this stop only the arrival shows; the next card's first row repeats
    // the station.
    if (join != Join::kEnding) departure = departure_of(*stop);
  } else {
    // The one time is right-aligned in 10 columns, so "7.37" follows six blanks, as on the
    // built-in card.
    return fit(right(own, 10), 16);
  }
  // Where the departure ends, as the built-in cards place it.
  const std::size_t end = n >= 3 ? 16 : (n == 2 && join == Join::kOpening ? 15 : 14);
  return fit(right(arrival, 5) + right(departure, end - 5), 16);
}

// The two speed cells of a row on card n, each aligned as on the built-in card n.
std::string speed_cells(const DocumentOptions& o, int limit, std::size_t n, bool shown) {
  // A row that repeats the previous limit leaves both speed cells blank.
  if (!shown) return "     |     ";
  const std::string l = std::to_string(limit);
  // Card 1 writes a blank then the limit, card 2 right-aligns it in 3 columns and later cards in
  // 4, matching " 95", "130" and "  95" on the built-in cards.
  const std::string limit_cell = n == 1 ? fit(" " + l, 5) : fit(right(l, n == 2 ? 3 : 4), 5);
  return limit_cell + "|" + fit(right(std::to_string(running_speed(o, limit)), 3), 5);
}

std::string row_line(const CardContext& c, const CardRow& row, std::size_t n, Join join,
                     bool shown) {
  // The kilometre column also widens with the card: 6, 7 and then 8 characters.
  const std::size_t km_width = n == 1 ? 6 : n == 2 ? 7 : 8;
  return " |" + speed_cells(c.o, row.limit, n, shown) + "|" +
         fit(right(kilometre_text(row.chainage), km_width), 10) + "|     | " +
         fit(cut(row.text, kCardTableNameWidth), kCardTableNameWidth) + "|" +
         time_cell(c, row, n, join) + "|     |";
}

// The stations a card runs between: the station of its first row, or the
// last one before it; the station of its last row, or the first one after.
std::pair<std::string, std::string> card_ends(const CardContext& c, const CardPlan& plan) {
  // With no timetable both ends are empty names.
  if (c.timetable.empty()) return {};
  if (plan.rows.empty()) return {c.timetable.front().name, c.timetable.back().name};
  const Long first = c.rows[plan.rows.front()].position;
  const Long last = c.rows[plan.rows.back()].position;
  std::string from = c.timetable.front().name, to = c.timetable.back().name;
  for (const TimetableStation& s : c.timetable)
    if (s.position <= first) from = s.name;
  for (auto it = c.timetable.rbegin(); it != c.timetable.rend(); ++it)
    if (it->position >= last) to = it->name;
  return {from, to};
}

void add_rows(std::vector<std::string>& out, const CardContext& c, const CardPlan& plan,
              std::size_t n) {
  int last_shown = -1;
  for (std::size_t k = 0; k < plan.rows.size(); ++k) {
    const CardRow& row = c.rows[plan.rows[k]];
    // Only the first row can open a join and only the last can end one; a one-row plan that does
    // both is treated as opening.
    const Join join = k == 0 && plan.opens_join                     ? Join::kOpening
                      : k + 1 == plan.rows.size() && plan.ends_join ? Join::kEnding
                                                                    : Join::kNone;
    // The next card's first row shows the limit where this one ends.
    const bool shown =
        row.is_portal() || k == 0 || (join != Join::kEnding && row.limit != last_shown);
    if (shown) last_shown = row.limit;
    out.push_back(row_line(c, row, n, join, shown));
  }
  // A plan longer than card_table_rows(n) gets no padding rows.
  for (std::size_t k = plan.rows.size(); k < card_table_rows(n); ++k) out.emplace_back(kEmptyRow);
  out.emplace_back(kRule);
}

void add_separator(std::vector<std::string>& out, std::size_t n) {
  // Card 1 is followed by the long separator with two blank lines after it; later cards get the
  // short separator with one.
  out.insert(out.end(), {"", ""});
  if (n == 1) {
    out.insert(out.end(), {std::string(kLongSeparator), "", ""});
  } else {
    out.insert(out.end(), {std::string(kSeparator), ""});
  }
}

// The empty form after the cards, its values placeholders.
void add_form(std::vector<std::string>& out, std::size_t count) {
  // The form is numbered count/count and always takes card 3's table size.
  add_header(out, count, count, {"xxxxx", "xxxxxx", "xxxxxx", "xxx", "C", "xxx", "xxx", "xxx"});
  for (std::size_t k = 0; k < card_table_rows(3); ++k) out.emplace_back(kEmptyRow);
  out.emplace_back(kRule);
}

std::vector<bool> break_rows(const std::vector<CardRow>& rows,
                             const std::vector<TimetableStation>& timetable,
                             const DocumentOptions& o) {
  // A row breaks a card only when it is a station row whose timetable name is listed in
  // card_breaks.
  std::vector<bool> breaks(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    breaks[i] = rows[i].kind == CardRow::Kind::kStation &&
                std::find(o.card_breaks.begin(), o.card_breaks.end(),
                          timetable[rows[i].station].name) != o.card_breaks.end();
  }
  return breaks;
}

}  // namespace

std::string train_card_text(const RouteModel& m, const ReaderReport& r, const DocumentOptions& o) {
  const std::vector<TimetableStation> timetable = timetable_of(m, r);
  const std::vector<CardRow> rows = card_rows(m, timetable, tunnels_of(m, r), r.speed_boards, o);
  // CardContext holds references to these locals, so it must not outlive this call.
  const std::vector<CardPlan> plans = plan_cards(rows, break_rows(rows, timetable, o));
  const CardContext c{rows, timetable, o};
  // One more than the plans, for the empty form: three plans number their cards 1/4 to 3/4 and the
  // form 4/4.
  const std::size_t count = plans.size() + 1;
  Header h{m.treno,
           "",
           "",
           std::to_string(highest_speed_limit(m)),
           std::string(1, o.category),
           std::to_string(m.oggetti[kLineItem].valore_a),
           o.classification,
           std::to_string(o.blocked_mass)};
  // The document opens with two blank lines and ends with one, as the built-in card does.
  std::vector<std::string> out{"", ""};
  for (std::size_t n = 1; n <= plans.size(); ++n) {
    // Only the two stations change from card to card; the other header values are set once above.
    std::tie(h.from, h.to) = card_ends(c, plans[n - 1]);
    add_header(out, n, count, h);
    add_rows(out, c, plans[n - 1], n);
    add_separator(out, n);
  }
  add_form(out, count);
  out.emplace_back("");
  return document_bytes(out);
}

namespace {

// A name of the sources (Windows-1252) as a message says it, in UTF-8.
std::string said(std::string_view name) {
  // Names are kept in Windows-1252, and messages are in UTF-8.
  return utf8_from_cp1252(std::string(name));
}

// The message for a station that the timetable does not hold, with the
// nearest name when there is one.
Message station_problem(std::string_view option, const std::string& name,
                        const std::vector<TimetableStation>& timetable) {
  std::vector<std::string_view> names;
  for (const TimetableStation& s : timetable) names.push_back(s.name);
  // A name that the timetable holds returns an empty Message, which callers read as "no problem".
  if (std::find(names.begin(), names.end(), name) != names.end()) return {};
  if (const auto near = nearest_name(name, names))
    return tr(
        "{1}: no station of the train source is called \"{2}\" (a station is named as its "
        "`stazione` row spells it); did you mean \"{3}\"?",
        option, said(name), said(*near));
  return tr(
      "{1}: no station of the train source is called \"{2}\" (a station is named as its "
      "`stazione` row spells it)",
      option, said(name));
}

Message break_problem(const std::string& name, const std::vector<TimetableStation>& timetable) {
  // An unknown name is reported first. Only a known name is tested against the first and last
  // stations.
  if (Message p = station_problem("--card-break", name, timetable); !p.empty()) return p;
  if (name == timetable.front().name)
    return tr(
        "--card-break: \"{1}\" is the first station of the timetable: a card can end only "
        "at a station between the first and the last",
        said(name));
  if (name == timetable.back().name)
    return tr(
        "--card-break: \"{1}\" is the last station of the timetable: a card can end only "
        "at a station between the first and the last",
        said(name));
  return {};
}

Message tunnel_problem(const std::string& name, const std::vector<std::string_view>& names) {
  if (const auto near = nearest_name(name, names))
    return tr(
        "--tunnel: no tunnel is called \"{1}\" (a tunnel is a `montagna` span with a sign "
        "that holds \"Galleria\" at most {2} m before its start); did you mean \"{3}\"?",
        said(name), kTunnelSignReach, said(*near));
  return tr(
      "--tunnel: no tunnel is called \"{1}\" (a tunnel is a `montagna` span with a sign "
      "that holds \"Galleria\" at most {2} m before its start)",
      said(name), kTunnelSignReach);
}

}  // namespace

Message option_name_problem(const RouteModel& m, const ReaderReport& r, const DocumentOptions& o) {
  const std::vector<TimetableStation> timetable = timetable_of(m, r);
  // Checks run in this order, stops, chainages, card breaks, tunnels, and the first problem is
  // returned.
  for (const StopTime& s : o.stops)
    if (Message p = station_problem("--stop", s.station, timetable); !p.empty()) return p;
  for (const StationChainage& s : o.chainages)
    if (Message p = station_problem("--station-km", s.station, timetable); !p.empty()) return p;
  for (const std::string& s : o.card_breaks)
    if (Message p = break_problem(s, timetable); !p.empty()) return p;
  std::vector<std::string> tunnel_names;
  for (const Tunnel& t : tunnels_of(m, r)) tunnel_names.push_back(t.name);
  // These views point into tunnel_names, which must stay alive while they are used.
  const std::vector<std::string_view> names(tunnel_names.begin(), tunnel_names.end());
  for (const std::string& t : o.tunnels) {
    // The search compares whole names. An empty tunnels option runs no check, so it passes.
    if (std::find(names.begin(), names.end(), t) != names.end()) continue;
    return tunnel_problem(t, names);
  }
  return {};
}

}  // namespace sb
