// What the crew documents of a scenario take besides its sources: the values
// that the sources cannot give (the classification, the blocked mass, the
// stops and their times, where a card ends), each with the built-in card's
// value as its default.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compiler/route_model.h"

namespace sb {

// A station where the train stops: the card shows its arrival and its
// departure, in minutes from midnight; the departure is the train source's
// time unless given.
struct StopTime {
  std::string station;
  int arrival = 0;
  std::optional<int> departure;
};

// The chainage the card prints for a station, when it differs from the
// station's position in the sources.
struct StationChainage {
  std::string station;
  Long metres = 0;
};

// The running speed ("Vel. Marc.") that the card prints beside each speed
// limit ("Vel. Lim."), km/h: the built-in card's table.
std::map<int, int> default_running_speeds();

struct DocumentOptions {
  std::string classification = "DIR";
  int blocked_mass = 330;  // tonnes
  char category = 'B';
  std::map<int, int> running_speeds = default_running_speeds();
  std::vector<StopTime> stops;
  std::vector<StationChainage> chainages;
  std::vector<std::string> card_breaks;  // stations where a card ends and the next begins
  std::vector<std::string> tunnels;      // the tunnels whose portals the card shows; all when empty
};

// The widths of the card's texts: a classification in its box, a station's
// name in the table and in a card's header.
inline constexpr std::size_t kClassificationWidth = 11;
inline constexpr std::size_t kCardTableNameWidth = 27;
inline constexpr std::size_t kCardHeaderNameWidth = 22;

// A name of the sources as the documents take it: without the blanks around it.
std::string trimmed_name(std::string_view name);

}  // namespace sb
