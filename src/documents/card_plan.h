// The rows of a train card and their split into cards: what each row is and
// where each card ends, before any of it is laid out as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "documents/card_route.h"
#include "documents/document_options.h"

namespace sb {

struct CardRow {
  // At one position: a tunnel's end, a station, a board, a tunnel's start.
  enum class Kind { kTunnelEnd, kStation, kBoard, kTunnelStart };
  Kind kind = Kind::kStation;
  Long position = 0;        // in the sources: the order of the rows and the limit in force
  Long chainage = 0;        // as the card prints it
  std::string text;         // the name cell's text, whole
  int limit = 0;            // the speed limit in force at the position, km/h
  std::size_t station = 0;  // for a station row: its index in the timetable

  bool is_portal() const { return kind == Kind::kTunnelEnd || kind == Kind::kTunnelStart; }
};

// The rows, in order of position: every station, the portals of the tunnels
// chosen, and a board row wherever the limit in force changes from that of
// the row before it (a board at a station's position is the station's row).
// `boards` holds the positions of the speed boards without stripes.
std::vector<CardRow> card_rows(const RouteModel& m, const std::vector<TimetableStation>& timetable,
                               const std::vector<Tunnel>& tunnels, const std::vector<Long>& boards,
                               const DocumentOptions& o);

// One card: the rows it shows, by index. A card that ends at a station whose
// row opens the next card "joins" it: both show that station.
struct CardPlan {
  std::vector<std::size_t> rows;
  bool opens_join = false;
  bool ends_join = false;
};

// The table's number of rows of card n (from 1).
std::size_t card_table_rows(std::size_t n);

// The cards that hold `rows`: a card ends at each station named in `breaks`
// (indices of station rows), and when its table is full, at its last station
// row after the first; a full card without one ends at its last row, and the
// next goes on with the row after it. At least one card, empty for no rows.
std::vector<CardPlan> plan_cards(const std::vector<CardRow>& rows, const std::vector<bool>& breaks);

}  // namespace sb
