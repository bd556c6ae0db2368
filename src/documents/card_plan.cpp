/*
 * Builds a train card's rows from the timetable, the chosen tunnels and the speed boards, then
 * splits them into cards. plan_cards fills one card at a time through fill_card, which moves a
 * shared cursor over the rows and sets ends_join when the next card must reopen on the station
 * where this one stopped.
 */
#include "documents/card_plan.h"

#include <algorithm>

namespace sb {

namespace {

// The chainage the card prints for a station.
Long chainage_of(const TimetableStation& s, const DocumentOptions& o) {
  // The station's own position is the default, and each matching entry overrides it, so the last
  // entry for a name wins.
  Long metres = s.position;
  for (const StationChainage& c : o.chainages)
    if (c.station == s.name) metres = c.metres;
  return metres;
}

// An empty list chooses every tunnel.
bool chosen(const Tunnel& t, const DocumentOptions& o) {
  return o.tunnels.empty() ||
         std::find(o.tunnels.begin(), o.tunnels.end(), t.name) != o.tunnels.end();
}

// The rows of stations and portals, each with its limit, in order.
std::vector<CardRow> fixed_rows(const RouteModel& m, const std::vector<TimetableStation>& timetable,
                                const std::vector<Tunnel>& tunnels, const DocumentOptions& o) {
  std::vector<CardRow> rows;
  for (std::size_t i = 0; i < timetable.size(); ++i) {
    const TimetableStation& s = timetable[i];
    rows.push_back({CardRow::Kind::kStation, s.position, chainage_of(s, o), s.name,
                    speed_limit_at(m, s.position), i});
  }
  for (const Tunnel& t : tunnels) {
    if (!chosen(t, o)) continue;
    const auto portal = [&](CardRow::Kind kind, Long at, const char* word) {
      rows.push_back({kind, at, at, trimmed_name(std::string(word) + " galleria " + t.name),
                      speed_limit_at(m, at), 0});
    };
    portal(CardRow::Kind::kTunnelStart, t.start, "Imbocco");
    portal(CardRow::Kind::kTunnelEnd, t.end, "Sbocco");
  }
  return rows;
}

// Ties at one position follow the enum's order: a tunnel's end, then the station, the board, then
// a tunnel's start.
bool before(const CardRow& a, const CardRow& b) {
  return a.position != b.position ? a.position < b.position : a.kind < b.kind;
}

}  // namespace

std::vector<CardRow> card_rows(const RouteModel& m, const std::vector<TimetableStation>& timetable,
                               const std::vector<Tunnel>& tunnels, const std::vector<Long>& boards,
                               const DocumentOptions& o) {
  std::vector<CardRow> all = fixed_rows(m, timetable, tunnels, o);
  for (const Long b : boards) {
    const bool at_station = std::any_of(timetable.begin(), timetable.end(),
                                        [&](const TimetableStation& s) { return s.position == b; });
    if (!at_station)
      all.push_back({CardRow::Kind::kBoard, b, b, "Cartello Indicatore", speed_limit_at(m, b), 0});
  }
  // Stable, so rows that tie, such as two stations at one position, keep the order they were added
  // in.
  std::stable_sort(all.begin(), all.end(), before);
  // A board gives a row only where the limit changes.
  std::vector<CardRow> rows;
  for (CardRow& row : all) {
    // Compared with the last row kept, so a run of boards at one limit gives one row.
    if (row.kind == CardRow::Kind::kBoard && !rows.empty() && rows.back().limit == row.limit)
      continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::size_t card_table_rows(std::size_t n) {
  return n == 2 ? 30 : 31;
}

namespace {

// Fills `card` from rows[*next] on, up to a break or a full table; says
// where the next card begins.
void fill_card(CardPlan& card, std::size_t n, const std::vector<CardRow>& rows,
               const std::vector<bool>& breaks, std::size_t* next) {
  const std::size_t capacity = card_table_rows(n);
  while (*next < rows.size()) {
    if (card.rows.size() == capacity) {
      // The last station row after the first, which opens the next card.
      for (std::size_t k = card.rows.size() - 1; k >= 1; --k) {
        if (rows[card.rows[k]].kind != CardRow::Kind::kStation) continue;
        *next = card.rows[k];
        card.rows.resize(k + 1);
        card.ends_join = true;
        return;
      }
      // The card keeps all its rows, and *next already points at the row after them.
      return;
    }
    const std::size_t i = (*next)++;
    card.rows.push_back(i);
    // A break on the card's only row does not end it, and a break on the last row opens no empty
    // card. breaks is read at every row index, so it needs at least rows.size() entries.
    if (breaks[i] && card.rows.size() > 1 && *next < rows.size()) {
      *next = i;
      card.ends_join = true;
      return;
    }
  }
}

}  // namespace

std::vector<CardPlan> plan_cards(const std::vector<CardRow>& rows,
                                 const std::vector<bool>& breaks) {
  std::vector<CardPlan> cards;
  std::size_t next = 0;
  // A do-while, so an empty list of rows still gives one empty card.
  do {
    CardPlan card;
    if (!cards.empty() && cards.back().ends_join) {
      card.opens_join = true;
      // The opening station is added here, outside fill_card, so its break is not checked again.
      card.rows.push_back(next++);
    }
    fill_card(card, cards.size() + 1, rows, breaks, &next);
    cards.push_back(std::move(card));
  } while (next < rows.size());
  return cards;
}

}  // namespace sb
