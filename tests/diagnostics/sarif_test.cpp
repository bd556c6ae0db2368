/*
 * Tests diagnostics_sarif and artifact_uri by parsing the emitted log with nlohmann::json and
 * walking it with at(), so a missing key or index throws and fails the test instead of reading
 * null. error_at and warning_at build Diagnostics whose messages come from the same tables the
 * rules use, so results and rules can be compared directly. sarif_of fixes the tool version at
 * "1.2.3", and rule_of follows a result's ruleIndex into the driver's rules. The tests cover, in
 * order, the log header, the rules table and its translations, individual results, message
 * re-encoding and file-name URIs.
 */
#include "diagnostics/sarif.h"

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "compiler/error_codes.h"
#include "compiler/warnings.h"

namespace sb {
namespace {

using nlohmann::json;

// Leaves is_error and warning at the Diagnostic defaults and sets only the error fields. The
// message is the code's own error_message, so a result's text equals its rule's shortDescription.
// position stays empty unless it is passed.
Diagnostic error_at(Long code, std::string file, int line, int column,
                    std::optional<Long> position = std::nullopt) {
  Diagnostic d;
  d.code = code;
  d.file = std::move(file);
  d.line = line;
  d.column = column;
  d.message = error_message(code);
  d.position = position;
  return d;
}

// Sets is_error to false explicitly and never sets a position, which is why the warning results
// carry no properties object.
Diagnostic warning_at(Warning w, std::string file, int line, int column) {
  Diagnostic d;
  d.is_error = false;
  d.warning = w;
  d.file = std::move(file);
  d.line = line;
  d.column = column;
  d.message = std::string(warning_info(w).summary);
  return d;
}

// The version "1.2.3" is the one HeaderNamesTheFormatAndTheTool expects in driver.version. If the
// output is not valid JSON, json::parse throws and the test fails there.
json sarif_of(const std::vector<Diagnostic>& diagnostics) {
  return json::parse(diagnostics_sarif(diagnostics, "1.2.3"));
}

// Every test expects exactly one run and reads only the first.
const json& run_of(const json& log) {
  return log.at("runs").at(0);
}

const json& rules_of(const json& log) {
  return run_of(log).at("tool").at("driver").at("rules");
}

// The rule a result points at, checked to carry the result's own id.
const json& rule_of(const json& log, const json& result) {
  // Requires the result to have a ruleIndex inside the rules array. It is not used for the E999
  // result, which has no ruleIndex.
  const json& rule = rules_of(log).at(result.at("ruleIndex").get<std::size_t>());
  EXPECT_EQ(rule.at("id"), result.at("ruleId"));
  return rule;
}

// Even an empty diagnostics list must produce the full header and tool description.
TEST(SarifLog, HeaderNamesTheFormatAndTheTool) {
  const json log = sarif_of({});
  EXPECT_EQ(log.at("version"), "2.1.0");
  // rfind at position 0 is a starts-with test, so only the scheme of $schema is checked, not the
  // rest of its address.
  EXPECT_EQ(log.at("$schema").get<std::string>().rfind("https://", 0), 0u);
  ASSERT_EQ(log.at("runs").size(), 1u);
  const json& driver = run_of(log).at("tool").at("driver");
  EXPECT_EQ(driver.at("name"), "scenario-builder");
  EXPECT_EQ(driver.at("version"), "1.2.3");
  EXPECT_FALSE(driver.contains("informationUri"));
  // A clean compilation still says that it looked: an empty list, not none.
  ASSERT_TRUE(run_of(log).at("results").is_array());
  EXPECT_TRUE(run_of(log).at("results").empty());
}

// Two calls with the same input must give identical strings, so the output cannot depend on
// hashing or other unordered state.
TEST(SarifLog, SameDiagnosticsGiveTheSameBytes) {
  const std::vector<Diagnostic> diagnostics = {error_at(kSignCellTaken, "a.txt", 3, 5, 27750),
                                               warning_at(Warning::kUnknownKeyword, "b.txt", 7, 1)};
  const std::string first = diagnostics_sarif(diagnostics, "1.2.3");
  EXPECT_EQ(diagnostics_sarif(diagnostics, "1.2.3"), first);
  ASSERT_FALSE(first.empty());
  // The log must end with a newline.
  EXPECT_EQ(first.back(), '\n');
  // The conventional head of a SARIF file, not keys sorted alphabetically.
  EXPECT_LT(first.find("\"$schema\""), first.find("\"version\""));
  EXPECT_LT(first.find("\"version\""), first.find("\"runs\""));
}

// Builds the expected id list from both tables in their order: "E" plus the number for every error
// code except kNoError, then every warning's name.
TEST(SarifRules, EveryCodeAndEveryWarningHasExactlyOneRuleInTableOrder) {
  const json log = sarif_of({});
  const json& rules = rules_of(log);
  std::vector<std::string> expected;
  for (const ErrorCodeInfo& info : error_code_table())
    if (info.code != kNoError) expected.push_back("E" + std::to_string(info.code));
  for (const WarningInfo& info : warning_table()) expected.push_back(std::string(info.name));

  std::vector<std::string> ids;
  for (const json& rule : rules) ids.push_back(rule.at("id").get<std::string>());
  EXPECT_EQ(ids, expected);
  // A set no smaller than the list proves that no id appears twice.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(SarifRules, DescriptionsAndLevelsComeFromTheTables) {
  const json log = sarif_of({});
  // i runs through the rules in the same table order that the previous test checks, so rules.at(i)
  // is the rule for the current table entry.
  std::size_t i = 0;
  const json& rules = rules_of(log);
  for (const ErrorCodeInfo& info : error_code_table()) {
    if (info.code == kNoError) continue;
    const json& rule = rules.at(i++);
    // The message with its limits filled in, never the raw "{}".
    EXPECT_EQ(rule.at("shortDescription").at("text"), error_message(info.code)) << info.code;
    EXPECT_EQ(rule.at("defaultConfiguration").at("level"), "error") << info.code;
    const std::string full = rule.at("fullDescription").at("text");
    EXPECT_NE(full.find(error_message(info.code)), std::string::npos) << info.code;
    // The word "Fatal" must appear exactly when the table marks the code as fatal, never for a
    // non-fatal one.
    EXPECT_EQ(full.find("Fatal") != std::string::npos, info.fatal) << info.code;
  }
  for (const WarningInfo& info : warning_table()) {
    const json& rule = rules.at(i++);
    EXPECT_EQ(rule.at("shortDescription").at("text"), info.summary) << info.name;
    EXPECT_EQ(rule.at("defaultConfiguration").at("level"), "warning") << info.name;
    // The example is the author's UTF-8 text, kept as written.
    EXPECT_NE(rule.at("fullDescription").at("text").get<std::string>().find(info.example),
              std::string::npos)
        << info.name;
  }
}

// In another language the rules' texts come as SARIF translates a component:
// one tool component of that language in the run's translations, tied to the
// driver, with the driver's rules by id and in order and their texts in the
// language; the driver's own rules stay English, and an English log has no
// translation at all.
TEST(SarifRules, AnotherLanguageAddsTheRulesTranslation) {
  const json english_log = sarif_of({});
  EXPECT_FALSE(run_of(english_log).contains("translations"));
  // The pseudo language is tested next to Italian, so every rule text must change even where no
  // real translation exists.
  for (const char* code : {"it", "pseudo"}) {
    SCOPED_TRACE(code);
    // Dereferences without a check, so both names must be known languages.
    const Language language = *Language::named(code);
    const json log = json::parse(diagnostics_sarif({}, "1.2.3", language));
    // Choosing a language must leave the driver's own rules exactly as in the English log.
    EXPECT_EQ(rules_of(log), rules_of(english_log));
    const json& translations = run_of(log).at("translations");
    ASSERT_EQ(translations.size(), 1u);
    const json& t = translations.at(0);
    EXPECT_EQ(t.at("language"), code);
    EXPECT_EQ(t.at("associatedComponent").at("name"), "scenario-builder");
    EXPECT_EQ(t.at("contents"), json::array({"localizedData"}));
    const json& rules = t.at("rules");
    ASSERT_EQ(rules.size(), rules_of(log).size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const json& english_rule = rules_of(log).at(i);
      EXPECT_EQ(rules.at(i).at("id"), english_rule.at("id"));
      for (const char* text : {"shortDescription", "fullDescription"}) {
        // Each text must differ from the English one, for every rule, so a rule left untranslated
        // fails here.
        EXPECT_NE(rules.at(i).at(text), english_rule.at(text)) << english_rule.at("id") << text;
      }
    }
  }
  const json italian = json::parse(diagnostics_sarif({}, "1.2.3", *Language::named("it")));
  const json& rules = run_of(italian).at("translations").at(0).at("rules");
  // Finds a translated rule by id and returns a null json when none matches. The .at() that
  // follows then throws, which fails the test.
  const auto rule = [&](const std::string& id) {
    for (const json& r : rules)
      if (r.at("id") == id) return r;
    return json();
  };
  // Pins the complete Italian template for a warning: prefix, name, summary, then the example as
  // written.
  EXPECT_EQ(rule("unknown-keyword").at("fullDescription").at("text"),
            "Avvertimento unknown-keyword: una riga la cui parola chiave la lettura non conosce "
            "è saltata. Per esempio: pendnza,  1100,   7");
  // A fatal code's translated full description must end with the translated fatal sentence.
  EXPECT_TRUE(rule("E1250")
                  .at("fullDescription")
                  .at("text")
                  .get<std::string>()
                  .ends_with(". Fatale: non si scrive nulla."));
}

TEST(SarifResults, AnErrorPointsAtItsCodesRuleAndPlace) {
  const json log = sarif_of({error_at(kStationNotMultipleOf50, "work/V_2041-.txt", 61, 12, 1325)});
  const json& result = run_of(log).at("results").at(0);
  EXPECT_EQ(result.at("ruleId"), "E8");
  EXPECT_EQ(rule_of(log, result).at("shortDescription").at("text"),
            error_message(kStationNotMultipleOf50));
  EXPECT_EQ(result.at("level"), "error");
  const json& physical = result.at("locations").at(0).at("physicalLocation");
  EXPECT_EQ(physical.at("artifactLocation").at("uri"), "work/V_2041-.txt");
  // The region has exactly these two keys: no end line or end column is invented.
  EXPECT_EQ(physical.at("region"), json({{"startLine", 61}, {"startColumn", 12}}));
  EXPECT_EQ(result.at("properties"), json({{"position", 1325}}));
}

// Errors and warnings alternate here so that an index counted in only one table, or an off-by-one
// between the two, would show up.
TEST(SarifResults, EachResultKeepsItsOwnRuleAmongSeveral) {
  const json log = sarif_of({error_at(kReservedSlotSet, "a.txt", 1, 1),
                             warning_at(Warning::kStationEndOverwrites, "b.txt", 2, 2),
                             error_at(kLineTooLong, "a.txt", 3, 3),
                             warning_at(Warning::kUnknownKeyword, "b.txt", 4, 4)});
  const json& results = run_of(log).at("results");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].at("ruleId"), "E1250");
  EXPECT_EQ(results[1].at("ruleId"), "station-end-overwrites");
  EXPECT_EQ(results[2].at("ruleId"), "E1");
  EXPECT_EQ(results[3].at("ruleId"), "unknown-keyword");
  // Calls rule_of only for the check it makes inside, that each ruleIndex lands on a rule with the
  // same id.
  for (const json& result : results) rule_of(log, result);
}

TEST(SarifResults, AWarningHasItsNamesRuleAndNoPosition) {
  // A warning has no position, so the result has no properties.
  const json log = sarif_of({warning_at(Warning::kBoardSpeed, "L.txt", 9, 3)});
  const json& result = run_of(log).at("results").at(0);
  EXPECT_EQ(result.at("ruleId"), "board-speed");
  EXPECT_EQ(rule_of(log, result).at("defaultConfiguration").at("level"), "warning");
  EXPECT_EQ(result.at("level"), "warning");
  EXPECT_FALSE(result.contains("properties"));
}

// A warning raised to an error keeps its warning rule and that rule's "warning" default level.
// Only the result's level follows is_error.
TEST(SarifResults, AWarningMadeAnErrorKeepsItsRuleButIsAnError) {
  Diagnostic d = warning_at(Warning::kValueTruncated, "T.txt", 4, 8);
  d.is_error = true;
  const json log = sarif_of({d});
  const json& result = run_of(log).at("results").at(0);
  EXPECT_EQ(result.at("ruleId"), "value-truncated");
  EXPECT_EQ(rule_of(log, result).at("defaultConfiguration").at("level"), "warning");
  EXPECT_EQ(result.at("level"), "error");
}

TEST(SarifResults, ACodeOutsideTheTableKeepsItsIdWithoutARule) {
  // An error code missing from the table still gets the "E" plus number id (E999), but no
  // ruleIndex, since no rule exists to point at.
  const json log = sarif_of({error_at(999, "a.txt", 1, 1)});
  const json& result = run_of(log).at("results").at(0);
  EXPECT_EQ(result.at("ruleId"), "E999");
  EXPECT_FALSE(result.contains("ruleIndex"));
  EXPECT_EQ(result.at("level"), "error");
}

TEST(SarifResults, UnknownLineOrColumnIsLeftOut) {
  const json log =
      sarif_of({error_at(kProgressiveNotMultiple, "L.txt", 0, 0),
                error_at(kLineTooLong, "L.txt", 5, 0), error_at(kTooManyStations, "", 0, 0)});
  const json& results = run_of(log).at("results");
  const json& file_only = results[0].at("locations").at(0).at("physicalLocation");
  EXPECT_EQ(file_only.at("artifactLocation").at("uri"), "L.txt");
  EXPECT_FALSE(file_only.contains("region"));
  EXPECT_EQ(results[1].at("locations").at(0).at("physicalLocation").at("region"),
            json({{"startLine", 5}}));
  // No file: no location at all rather than an empty URI.
  EXPECT_FALSE(results[2].contains("locations"));
  // None of these results was given a position, so none has properties.
  for (const json& result : results) EXPECT_FALSE(result.contains("properties"));
}

// Bytes above 0x7F are read as Windows-1252 and rewritten in UTF-8, so one input byte becomes two
// or three output bytes, while ASCII bytes pass through unchanged.
TEST(SarifResults, MessagesAreWindows1252TurnedIntoUtf8) {
  Diagnostic d = error_at(kSignCellTaken, "L.txt", 1, 1, 50);
  d.message = "cartello (CITT\xC0) \x80 5";  // À and the euro sign in Windows-1252
  Diagnostic w = warning_at(Warning::kUnknownKeyword, "L.txt", 2, 1);
  w.message = "unknown keyword \"pend\xE8nza\"";
  const json log = sarif_of({d, w});
  const json& results = run_of(log).at("results");
  EXPECT_EQ(results[0].at("message").at("text"), "cartello (CITT\xC3\x80) \xE2\x82\xAC 5");
  EXPECT_EQ(results[1].at("message").at("text"), "unknown keyword \"pend\xC3\xA8nza\"");
}

TEST(SarifUri, AwkwardFileNamesBecomeUriReferences) {
  struct Case {
    const char* file;
    const char* uri;
  };
  const Case cases[] = {
      {"work/PROVA_linea.txt", "work/PROVA_linea.txt"},
      {"my sources/PROVA 2_linea.txt", "my%20sources/PROVA%202_linea.txt"},
      {"citt\xC3\xA0/VALLE_linea.txt", "citt%C3%A0/VALLE_linea.txt"},  // UTF-8 à
      {"work\\src\\PROVA_linea.txt", "work/src/PROVA_linea.txt"},
      {"/home/me/PROVA_linea.txt", "file:///home/me/PROVA_linea.txt"},
      {"C:\\Users\\me\\Scenari\\PROVA_linea.txt", "file:///C:/Users/me/Scenari/PROVA_linea.txt"},
      {"d:/x/a b.txt", "file:///d:/x/a%20b.txt"},
      // Characters with a meaning in a URI: query, fragment, escape, scheme.
      {"100%#1?.txt", "100%25%231%3F.txt"},
      {"a:b.txt", "a%3Ab.txt"},
      {"C:drive-relative.txt", "C%3Adrive-relative.txt"},
      {"../up/./x~y.txt", "../up/./x~y.txt"},
      {"[generale](1)+x&y=z.txt", "%5Bgenerale%5D%281%29%2Bx%26y%3Dz.txt"},
  };
  // Streams the input file name, so a failure shows which case it was.
  for (const Case& c : cases) EXPECT_EQ(artifact_uri(c.file), c.uri) << c.file;
}

// The file name mixes a tab, a quote, angle brackets, DEL, a 0xFF byte and several punctuation
// marks that a URI does not allow unencoded.
TEST(SarifUri, EveryByteOfAResultsUriIsAllowedInAUri) {
  const std::string file = "dir with space\\\"quoted\"\t<tab>\x7F\xFF|^`{}.txt";
  const json log = sarif_of({error_at(kLineTooLong, file, 1, 1)});
  const std::string uri = run_of(log)
                              .at("results")
                              .at(0)
                              .at("locations")
                              .at(0)
                              .at("physicalLocation")
                              .at("artifactLocation")
                              .at("uri");
  // The URI in the log must match what artifact_uri gives for the same name, so the check below
  // covers both.
  EXPECT_EQ(uri, artifact_uri(file));
  for (std::size_t i = 0; i < uri.size(); ++i) {
    const auto c = static_cast<unsigned char>(uri[i]);
    if (c == '%') {
      // Makes sure two characters follow the '%' before they are read as hex digits.
      ASSERT_LT(i + 2, uri.size()) << uri;
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
                  std::isxdigit(static_cast<unsigned char>(uri[i + 2])))
          << uri;
      // Skips the two hex digits that were just checked.
      i += 2;
    } else {
      // Outside escapes, only unreserved characters (letters, digits, '-', '.', '_', '~') and the
      // path separator '/' are allowed.
      EXPECT_TRUE(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
          << uri << " at " << i;
    }
  }
}

}  // namespace
}  // namespace sb
