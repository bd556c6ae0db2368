// The train card of any scenario, made from the reading of its sources and
// the document options: the cards of the run, laid out as the built-in
// card's (documents/train_card.h), then an empty form.
#pragma once

#include <string>

#include "compiler/route_model.h"
#include "compiler/source_reader.h"
#include "documents/document_options.h"

namespace sb {

// What an option names that the scenario does not have (a station, a
// tunnel), or a card break at the first or last station: the message,
// naming the option and the value, the names in UTF-8; empty when every
// name is known.
Message option_name_problem(const RouteModel& m, const ReaderReport& r, const DocumentOptions& o);

// The card's bytes, in Windows-1252, each line followed by CR LF.
std::string train_card_text(const RouteModel& m, const ReaderReport& r, const DocumentOptions& o);

}  // namespace sb
