/*
 * Builds one diagnostic's JSON object, converting its stored Windows-1252 message to UTF-8 and
 * writing null for each field the diagnostic lacks.
 */
#include "diagnostics/diagnostic_json.h"

#include "compiler/warnings.h"
#include "support/text_encoding.h"

namespace sb {

nlohmann::json diagnostic_json(const Diagnostic& d, const Language& language) {
  nlohmann::json j = {{"severity", d.is_error ? "error" : "warning"},
                      {"file", d.file},
                      {"line", d.line},
                      {"column", d.column},
                      {"message", utf8_from_cp1252(d.message)}};
  // Only a true error gets a code: a warning turned into an error by the warning options still has
  // `warning` set, so its code is null.
  j["code"] = d.is_error && !d.warning ? nlohmann::json(d.code) : nlohmann::json(nullptr);
  j["name"] = d.warning ? nlohmann::json(std::string(warning_info(*d.warning).name))
                        : nlohmann::json(nullptr);
  j["position"] = d.position ? nlohmann::json(*d.position) : nlohmann::json(nullptr);
  if (!language.is_english()) j["message_translated"] = translated_message(d, language);
  return j;
}

}  // namespace sb
