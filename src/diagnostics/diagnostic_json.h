// A diagnostic as JSON, for `check --format json` and the tools that read it.
#pragma once

#include <nlohmann/json.hpp>

#include "diagnostics/diagnostics.h"

namespace sb {

// One diagnostic as a JSON object: severity, file, line, column, message (in
// UTF-8, English), code (null for a warning), name (the warning's name, or
// null), position (metres, or null). In a language other than English,
// message_translated adds the message in it; `message` stays English for the
// scripts that read it, and the keys are the same in every language.
nlohmann::json diagnostic_json(const Diagnostic& d, const Language& language = english());

}  // namespace sb
