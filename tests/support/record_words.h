// The words that dump, diff and plot print the same in every language: the
// field names of the two records (`genere`, `tempo_segnale`...), the names
// of the values they decode (`vas`, `strisces`, `ripetizione segnali`...)
// and the units. The pseudo-language checks pass over them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/route_model.h"
#include "support/command_run.h"

namespace sb::testing {

inline std::vector<std::string> record_words() {
  std::vector<std::string> kept = {"km",    "min",         "sx",       "dx",       "rapp",
                                   "tempo", "vas",         "vad",      "vbs",      "vbd",
                                   "vcs",   "vcd",         "strisces", "strisced", "d_v",
                                   "f_tt",  "ripetizione", "segnali",  "stazione"};
  static const cella kEmptyCell{};
  static const oggetto kEmptyItem{};
  const auto keep = [&](std::string_view name) {
    for (const std::string& w : plain_words(std::string(name), {})) kept.push_back(w);
  };
  visit_fields(kEmptyCell, [&](std::string_view name, auto) { keep(name); });
  visit_fields(kEmptyItem, [&](std::string_view name, const auto&) { keep(name); });
  return kept;
}

}  // namespace sb::testing
