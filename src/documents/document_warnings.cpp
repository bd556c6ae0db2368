/*
 * Checks the timetable and tunnels of a scenario against what the train card can print, and
 * collects one warning for each problem it finds. A station can give a name warning, a time
 * warning, both or neither. A tunnel gives at most one warning, about its portal row. The warnings
 * come out in timetable order, then in tunnel order.
 */
#include "documents/document_warnings.h"

#include "compiler/route_values.h"
#include "documents/card_route.h"
#include "documents/document_options.h"

namespace sb {

namespace {

// Quotes the part of a name that the card keeps, its first `width` characters between backticks,
// so the warning shows where the cut falls.
std::string kept(const std::string& name, std::size_t width) {
  std::string text = "`";
  text.append(name, 0, width);
  text += '`';
  return text;
}

void check_station_name(const TimetableStation& s, std::vector<ReaderWarning>& out) {
  // Names of up to 22 characters pass. From 23 to 27 characters only a card's header cuts the
  // name; longer names are cut in the table too, and the message is chosen to say which.
  if (s.name.size() <= kCardHeaderNameWidth) return;
  Message text =
      s.name.size() > kCardTableNameWidth
          ? tr("the station name `{1}` has {2} characters: the train card's table keeps {3} ({4}) "
               "and a card's header keeps {5} ({6}) where the card begins or ends at it; shorten "
               "the name to {5} characters",
               s.name, s.name.size(), kCardTableNameWidth, kept(s.name, kCardTableNameWidth),
               kCardHeaderNameWidth, kept(s.name, kCardHeaderNameWidth))
          : tr("the station name `{1}` has {2} characters: a card's header keeps {3} ({4}) where "
               "the card begins or ends at it; shorten the name to {3} characters",
               s.name, s.name.size(), kCardHeaderNameWidth, kept(s.name, kCardHeaderNameWidth));
  out.push_back(reader_warning(Warning::kLongStationName, s.name_place, std::move(text)));
}

void check_station_time(const TimetableStation& s, std::vector<ReaderWarning>& out) {
  // A time of 0 counts as no time, except for kinds at or above kFirstPassingStationKind, which
  // need none.
  if (s.time != 0 || s.genere >= kFirstPassingStationKind) return;
  out.push_back(reader_warning(
      Warning::kStationWithoutTime, s.time_place,
      tr("station {1} has the time 0:00:00, and only a junction or passing point (kind 25 or "
         "above) goes without a time: the train card prints 0.00 for it; give its time",
         s.name)));
}

void check_tunnel_name(const Tunnel& t, std::vector<ReaderWarning>& out) {
  // The row is the 17-character prefix plus the name, so a name fits only up to 27 - 17 = 10
  // characters, the figure the message suggests.
  const std::string row = "Imbocco galleria " + t.name;
  if (row.size() <= kCardTableNameWidth) return;
  out.push_back(reader_warning(
      Warning::kLongTunnelName, t.sign,
      tr("the tunnel name `{1}` makes the train card's row `{2}` of {3} characters, and the table "
         "keeps {4} ({5}): shorten the name to {6} characters",
         t.name, row, row.size(), kCardTableNameWidth, kept(row, kCardTableNameWidth),
         kCardTableNameWidth - (row.size() - t.name.size()))));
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
