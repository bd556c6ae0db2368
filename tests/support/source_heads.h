// The heads of a line source and a train source that compile clean: a line
// of 40 km with the sections its rows go under, and a train at 80 km/h.
// Tests write their rows after them.
#pragma once

#include <string>

namespace sb::testing {

inline const std::string kCleanLineHead =
    "[generale]\r\nlunghezza percorso, 40000\r\n[cartelli]\r\n";
inline const std::string kCleanTrainHead = "[generale]\r\nvelocita, 0, 80\r\n";

}  // namespace sb::testing
