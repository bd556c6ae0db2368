#include "diagnostics/sarif.h"

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>

#include "compiler/error_codes.h"
#include "compiler/warnings.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

// Insertion order, so that "$schema" and "version" come first as readers of
// SARIF expect, and the bytes depend on nothing but the input.
using Json = nlohmann::ordered_json;

constexpr char kSchema[] =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/schemas/sarif-schema-2.1.0.json";

std::string code_rule_id(Long code) {
  return "E" + std::to_string(code);
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void append_percent_encoded(std::string& uri, std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c) || c == '/') {
      uri.push_back(ch);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 0x0F]);
    }
  }
}

bool drive_letter(std::string_view path) {
  return path.size() >= 3 &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && path[2] == '/';
}

// A rule's texts: its short and full descriptions.
struct RuleTexts {
  Message short_description, full_description;
};

RuleTexts code_rule_texts(const ErrorCodeInfo& info) {
  const Message message = error_message_text(info.code);
  return {message, info.fatal ? tr("Error {1}: {2}. Fatal: nothing is written.", info.code, message)
                              : tr("Error {1}: {2}.", info.code, message)};
}

RuleTexts warning_rule_texts(const WarningInfo& info) {
  const Message summary = tr(info.summary);
  return {summary, tr("Warning {1}: {2}. For example: {3}", info.name, summary, tr(info.example))};
}

Json rule_descriptor(const std::string& id, const RuleTexts& texts, const Language& language) {
  return {{"id", id},
          {"shortDescription", {{"text", language.say(texts.short_description)}}},
          {"fullDescription", {{"text", language.say(texts.full_description)}}}};
}

// The rules: every error code but 0, then every warning, each in its table's
// order; `translated` holds the same rules with their texts in the language.
struct Rules {
  Json descriptors = Json::array();
  Json translated = Json::array();
  std::map<Long, std::size_t> code_index;
  std::size_t first_warning = 0;
};

Rules make_rules(const Language& language) {
  Rules rules;
  const auto add = [&](const std::string& id, const RuleTexts& texts, const char* level) {
    Json rule = rule_descriptor(id, texts, english());
    rule["defaultConfiguration"] = {{"level", level}};
    rules.descriptors.push_back(std::move(rule));
    if (!language.is_english()) rules.translated.push_back(rule_descriptor(id, texts, language));
  };
  for (const ErrorCodeInfo& info : error_code_table()) {
    if (info.code == kNoError) continue;
    rules.code_index[info.code] = rules.descriptors.size();
    add(code_rule_id(info.code), code_rule_texts(info), "error");
  }
  rules.first_warning = rules.descriptors.size();
  for (const WarningInfo& info : warning_table())
    add(std::string(info.name), warning_rule_texts(info), "warning");
  return rules;
}

// The rules' texts in another language, as SARIF carries a translation: a
// tool component of that language for the driver, the same rules by id.
Json translation_of(const Json& driver, Json rules, const Language& language) {
  Json t = Json::object();
  t["name"] = driver["name"];
  t["version"] = driver["version"];
  t["language"] = language.code();
  t["contents"] = Json::array({"localizedData"});
  t["associatedComponent"] = {{"name", driver["name"]}};
  std::string name = driver["name"].get<std::string>();
  name += ' ';
  name += language.code();
  t["translationMetadata"] = {{"name", std::move(name)}};
  t["rules"] = std::move(rules);
  return t;
}

Json result_of(const Diagnostic& d, const Rules& rules, const Language& language) {
  Json result = Json::object();
  if (d.warning) {
    result["ruleId"] = std::string(warning_info(*d.warning).name);
    result["ruleIndex"] = rules.first_warning + static_cast<std::size_t>(*d.warning);
  } else if (d.is_error) {
    result["ruleId"] = code_rule_id(d.code);
    if (const auto it = rules.code_index.find(d.code); it != rules.code_index.end())
      result["ruleIndex"] = it->second;
  }
  result["level"] = d.is_error ? "error" : "warning";
  result["message"] = {{"text", utf8_from_cp1252(d.message)}};
  if (!d.file.empty()) {
    Json physical = {{"artifactLocation", {{"uri", artifact_uri(d.file)}}}};
    if (d.line > 0) {
      Json region = {{"startLine", d.line}};
      if (d.column > 0) region["startColumn"] = d.column;
      physical["region"] = std::move(region);
    }
    Json location = Json::object();
    location["physicalLocation"] = std::move(physical);
    result["locations"] = Json::array();
    result["locations"].push_back(std::move(location));
  }
  if (d.position) result["properties"] = {{"position", *d.position}};
  if (!language.is_english())
    result["properties"]["message_translated"] = translated_message(d, language);
  return result;
}

}  // namespace

std::string artifact_uri(std::string_view path) {
  std::string slashed(path);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::string uri;
  if (drive_letter(slashed)) {
    uri = "file:///";
    uri += slashed.substr(0, 2);
    append_percent_encoded(uri, std::string_view(slashed).substr(2));
  } else if (!slashed.empty() && slashed.front() == '/') {
    uri = "file://";
    append_percent_encoded(uri, slashed);
  } else {
    append_percent_encoded(uri, slashed);
  }
  return uri;
}

std::string diagnostics_sarif(const std::vector<Diagnostic>& diagnostics,
                              std::string_view tool_version, const Language& language) {
  Rules rules = make_rules(language);
  Json results = Json::array();
  for (const Diagnostic& d : diagnostics) results.push_back(result_of(d, rules, language));

  Json driver = {{"name", "scenario-builder"}, {"version", std::string(tool_version)}};
  Json translations = Json::array();
  if (!language.is_english())
    translations.push_back(translation_of(driver, std::move(rules.translated), language));
  driver["rules"] = std::move(rules.descriptors);
  Json run = {
      {"tool", {{"driver", std::move(driver)}}},
      // The sources are Windows-1252, one byte a character: a column counted
      // in bytes is also one counted in UTF-16 code units.
      {"defaultEncoding", "windows-1252"},
      {"columnKind", "utf16CodeUnits"},
      {"results", std::move(results)},
  };
  // The language of each result's `message_translated`, as the run's
  // property: the log's own texts stay English.
  if (!language.is_english()) {
    run["translations"] = std::move(translations);
    run["properties"] = {{"translation_language", language.code()}};
  }
  Json log = {{"$schema", kSchema}, {"version", "2.1.0"}, {"runs", Json::array()}};
  log["runs"].push_back(std::move(run));
  // Table texts are UTF-8 already; a stray byte becomes U+FFFD rather than
  // stopping the output.
  return log.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace sb
