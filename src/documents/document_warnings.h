// The warnings of the crew documents: what in the sources a train card
// cannot show as written. `check`, `compile` and the language server give
// them with the reader's warnings (diagnostics/diagnostics.h).
#pragma once

#include <vector>

#include "compiler/route_model.h"
#include "compiler/source_reader.h"

namespace sb {

// A station's name too long for the card's cells, a tunnel's name too long
// for its portal rows, a station that needs a time and has none.
std::vector<ReaderWarning> document_warnings(const RouteModel& m, const ReaderReport& r);

}  // namespace sb
