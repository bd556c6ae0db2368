// A diagnostic as JSON, for `check --format json` and the tools that read it.
#pragma once

#include <nlohmann/json.hpp>

#include "diagnostics/diagnostics.h"

namespace sb {

// One diagnostic as a JSON object: severity, file, line, column, message (in
// UTF-8), code (null for a warning), name (the warning's name, or null),
// position (metres, or null).
nlohmann::json diagnostic_json(const Diagnostic& d);

}  // namespace sb
