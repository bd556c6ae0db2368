/*
 * Reads the route for the crew documents from the model and the reader's report. Stations are
 * sorted by position. A tunnel is each mountain span paired with the nearest sign naming
 * "galleria" before it. Speed limits are read from the route's cells.
 */
#include "documents/card_route.h"

#include <algorithm>

#include "compiler/route_values.h"
#include "documents/document_options.h"
#include "sources/ascii.h"

namespace sb {

namespace {

bool holds_galleria(std::string_view text) {
  // The text is lowered first, so the match ignores case.
  return ascii_lowered(text).find("galleria") != std::string::npos;
}

}  // namespace

bool TimetableStation::untimed_passing() const {
  return time == 0 && genere >= kFirstPassingStationKind;
}

std::vector<TimetableStation> timetable_of(const RouteModel& m, const ReaderReport& r) {
  std::vector<TimetableStation> stations;
  for (const TextRow& row : r.stations) {
    // A report row that points past the model's objects gives no station.
    if (row.item >= m.oggetti.size()) continue;
    const oggetto& o = m.oggetti[row.item];
    stations.push_back({trimmed_name(o.testo), row.position, o.valore_d, o.genere, o.valore_a,
                        o.valore_b, row.text, row.time});
  }
  // Stable, so stations at one position keep the report's order.
  std::stable_sort(
      stations.begin(), stations.end(),
      [](const TimetableStation& a, const TimetableStation& b) { return a.position < b.position; });
  return stations;
}

std::string tunnel_name(std::string_view sign_text) {
  std::string name;
  std::string word;
  const auto end_word = [&] {
    // Only a whole word "galleria" is dropped, in any case. A word that merely contains it stays.
    if (!word.empty() && ascii_lowered(word) != "galleria")
      name += (name.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : sign_text) {
    if (c == ' ' || c == '(' || c == ')') {
      end_word();
    } else {
      word += c;
    }
  }
  end_word();
  return name;
}

std::vector<Tunnel> tunnels_of(const RouteModel& m, const ReaderReport& r) {
  std::vector<Tunnel> tunnels;
  // The span arrays are read from index 1 up to the model's count, with the count clamped to [0,
  // kMaxMountainSpans].
  const Long spans = std::clamp<Long>(m.n_montagne, 0, kMaxMountainSpans);
  for (Long i = 1; i <= spans; ++i) {
    const Long start = m.montagne_inizio[static_cast<std::size_t>(i)];
    const Long end = m.montagne_fine[static_cast<std::size_t>(i)];
    // An empty or reversed span gives no tunnel.
    if (end <= start) continue;
    // The nearest sign before the start that names a tunnel.
    const TextRow* sign = nullptr;
    for (const TextRow& s : r.signs) {
      if (s.item >= m.oggetti.size() || s.position > start ||
          std::int64_t{start} - s.position > kTunnelSignReach ||
          !holds_galleria(m.oggetti[s.item].testo))
        continue;
      // With >=, the nearest sign wins; among signs at one position, the last one in the report
      // wins.
      if (sign == nullptr || s.position >= sign->position) sign = &s;
    }
    if (sign == nullptr) continue;
    tunnels.push_back({tunnel_name(m.oggetti[sign->item].testo), start, end, sign->text});
  }
  std::stable_sort(tunnels.begin(), tunnels.end(),
                   [](const Tunnel& a, const Tunnel& b) { return a.start < b.start; });
  return tunnels;
}

int speed_limit_at(const RouteModel& m, Long position) {
  // A speed row at p fills the cells from arrotonda(p / 50) on.
  const std::int64_t c = arrotonda(static_cast<double>(position) / kCellLength);
  // A position off the route gives 0 instead of reading past the cells.
  if (!m.cell_exists(c)) return 0;
  return speed_limit_kmh(m.percorso[static_cast<std::size_t>(c)]);
}

int highest_speed_limit(const RouteModel& m) {
  int highest = 0;
  for (const cella& c : m.percorso) highest = std::max(highest, speed_limit_kmh(c));
  return highest;
}

}  // namespace sb
