// Small compiled scenarios in memory, for the tests of the dump and of the
// subcommand that prints it.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "compiler/route_model.h"

namespace sb::testing {

// A route of three cells whose fields reach the ends of their widths; an
// item table whose texts hold quotes, a backslash, a control character and
// Windows-1252 letters; a track plan with an empty point and values that JSON
// cannot hold as numbers.
inline std::vector<cella> small_route() {
  std::vector<cella> p(3);
  p[0] = {kFree, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0};
  p[1] = {kSignal, 5121, -7, 32767, -32768, 9, 81, 2, 30, 93, 255};
  p[2] = {kSign, 80, 0, 0, 0, 0, 0, 0, 24, 112, 1};
  return p;
}

inline std::array<oggetto, kItemCount> small_items() {
  std::array<oggetto, kItemCount> o{};
  o[1] = {2, 1200, 1600, 1400, 1, "Citt\xE0 Alta", 3, 4, 5, 6, 7, 8, 9, 10, 11, 25200};
  o[80].testo = "P.L. \"km 3\" \\ \x01\x80";
  o[84].valore_b = 162000;
  o[85] = {0, 0, 0, 0, 0, "BORGOLUCE", 610, 0, 0, 0, 0, 0, 0, 0, 0, -2147483647 - 1};
  o[86].testo = "5127";
  return o;
}

inline TrackPlan small_track_plan() {
  TrackPlan t;
  t.allocate(4);
  t.set_integer(0, 0, 0);
  t.set_integer(1, -5, 1);
  t.set_double(2, -0.0, 0.1);
  // Point 3 stays empty; point 4 carries values JSON cannot hold as numbers.
  t.set_double(4, std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::quiet_NaN());
  return t;
}

// Cells 0 to 9 at 95 km/h and +3 per mille; a signal in cell 3 (at 100 m),
// a sign naming item 80 in cell 5, a station end for item 1 in cell 6, the
// speed falling to 60 km/h from cell 8.
struct ReadableScenario {
  std::vector<cella> percorso;
  std::array<oggetto, kItemCount> oggetti{};

  ReadableScenario() : percorso(10) {
    for (cella& c : percorso) {
      c.velocita = 19;
      c.pendenza = 103;
      c.aderenza = 85;
    }
    percorso[3] = {kSignal, 22, 31, 11, 18, 0, 0, 0, 19, 103, 85};
    percorso[5] = {kSign, 80, 0, 0, 0, 0, 0, 0, 19, 103, 85};
    percorso[6] = {kStationEnd, 1, 0, 0, 0, 0, 0, 0, 19, 103, 85};
    percorso[8].velocita = percorso[9].velocita = 12;
    oggetti[1] = {7, 0, 350, 100, 0, "CITT\xC0 ALTA  ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 27300};
    oggetti[80].testo = "(Galleria)";
  }
};

}  // namespace sb::testing
