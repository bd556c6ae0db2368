// The slowdown order form (Modulo M. 3) of any scenario: the built-in
// form's layout (documents/slowdown_form.h), with the scenario's train and
// line, and a row for each slowdown of its train.
#pragma once

#include <string>

#include "compiler/route_model.h"
#include "compiler/source_reader.h"

namespace sb {

// The form's bytes, in Windows-1252, each line followed by CR LF.
std::string slowdown_form_text(const RouteModel& m, const ReaderReport& r);

}  // namespace sb
