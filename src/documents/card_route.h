// The route as the crew documents read it, from the reading of the two
// sources (the model and the reader's report), never from their text: the
// stations of the timetable, the speed limit in force at a place, the speed
// boards and the tunnels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/route_model.h"
#include "compiler/source_reader.h"

namespace sb {

// A station of the timetable, in the order of position.
struct TimetableStation {
  std::string name;  // without the blanks around it
  Long position = 0;
  Long time = 0;  // seconds from midnight
  Byte genere = 0;
  Long area_start = 0;  // the station's area, as the reader set it
  Long area_end = 0;
  SourcePlace name_place;
  SourcePlace time_place;

  // A junction or passing point without a time: the card leaves its time blank.
  bool untimed_passing() const;
};
std::vector<TimetableStation> timetable_of(const RouteModel& m, const ReaderReport& r);

// A tunnel: a mountain span announced by a sign whose text holds "Galleria"
// that stands at most kTunnelSignReach metres before the span's start.
inline constexpr Long kTunnelSignReach = 500;
struct Tunnel {
  std::string name;
  Long start = 0;
  Long end = 0;
  SourcePlace sign;  // the sign's text field
};
std::vector<Tunnel> tunnels_of(const RouteModel& m, const ReaderReport& r);

// The name of a tunnel from its sign's text: without the parentheses and
// the word "Galleria", the blanks collapsed ("(Galleria   )(DEL VALICO)"
// gives "DEL VALICO").
std::string tunnel_name(std::string_view sign_text);

// The speed limit of the train in force at a position, km/h; 0 outside the
// route.
int speed_limit_at(const RouteModel& m, Long position);
// The highest speed limit of the train.
int highest_speed_limit(const RouteModel& m);

}  // namespace sb
