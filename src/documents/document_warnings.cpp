#include "documents/document_warnings.h"

#include "compiler/route_values.h"
#include "documents/card_route.h"
#include "documents/document_options.h"

namespace sb {

namespace {

std::string kept(const std::string& name, std::size_t width) {
  std::string text = "`";
  text.append(name, 0, width);
  text += '`';
  return text;
}

void check_station_name(const TimetableStation& s, std::vector<ReaderWarning>& out) {
  if (s.name.size() <= kCardHeaderNameWidth) return;
  const std::string length = std::to_string(s.name.size());
  std::string text = "the station name `" + s.name + "` has " + length + " characters: ";
  if (s.name.size() > kCardTableNameWidth)
    text += "the train card's table keeps " + std::to_string(kCardTableNameWidth) + " (" +
            kept(s.name, kCardTableNameWidth) + ") and ";
  text += "a card's header keeps " + std::to_string(kCardHeaderNameWidth) + " (" +
          kept(s.name, kCardHeaderNameWidth) + ") where the card begins or ends at it; " +
          "shorten the name to " + std::to_string(kCardHeaderNameWidth) + " characters";
  out.push_back({Warning::kLongStationName, s.name_place, std::move(text)});
}

void check_station_time(const TimetableStation& s, std::vector<ReaderWarning>& out) {
  if (s.time != 0 || s.genere >= kFirstPassingStationKind) return;
  out.push_back({Warning::kStationWithoutTime, s.time_place,
                 "station " + s.name +
                     " has the time 0:00:00, and only a junction or passing "
                     "point (kind 25 or above) goes without a time: the train card prints 0.00 "
                     "for it; give its time"});
}

void check_tunnel_name(const Tunnel& t, std::vector<ReaderWarning>& out) {
  const std::string row = "Imbocco galleria " + t.name;
  if (row.size() <= kCardTableNameWidth) return;
  out.push_back({Warning::kLongTunnelName, t.sign,
                 "the tunnel name `" + t.name + "` makes the train card's row `" + row + "` of " +
                     std::to_string(row.size()) + " characters, and the table keeps " +
                     std::to_string(kCardTableNameWidth) + " (" + kept(row, kCardTableNameWidth) +
                     "): shorten the name to " +
                     std::to_string(kCardTableNameWidth - (row.size() - t.name.size())) +
                     " characters"});
}

}  // namespace

std::vector<ReaderWarning> document_warnings(const RouteModel& m, const ReaderReport& r) {
  std::vector<ReaderWarning> out;
  for (const TimetableStation& s : timetable_of(m, r)) {
    check_station_name(s, out);
    check_station_time(s, out);
  }
  for (const Tunnel& t : tunnels_of(m, r)) check_tunnel_name(t, out);
  return out;
}

}  // namespace sb
