// The patterns the editor offers: each is, with its tab stops at their
// defaults, the rows docs/cookbook.md shows for the example of its name,
// byte for byte. The page's examples are compiled and dumped by the docs
// test, so a pattern that drifts from the page, or a page whose rows change
// without the pattern, fails here.
#include "editor/row_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "support/docs.h"

namespace sb {
namespace {

std::string_view kind_of(Source s) {
  return s == Source::kLine ? "line-source" : "train-source";
}

// The cookbook's example blocks: by example name and block kind, the rows
// of its blocks in page order, and each example's `expect=`.
struct CookbookExamples {
  std::map<std::pair<std::string, std::string>, std::string> rows;
  std::map<std::string, std::string> expect;
};

// The value of `key=` among a fence's attributes, " example=halt expect=clean".
std::string attribute(const std::string& attributes, const std::string& key) {
  const std::size_t at = attributes.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return attributes.substr(from, attributes.find(' ', from) - from);
}

CookbookExamples cookbook_examples() {
  std::istringstream page(testing::read_doc("cookbook.md"));
  CookbookExamples examples;
  std::string line;
  std::string* rows = nullptr;  // the rows of the block being read
  bool in_block = false;
  while (std::getline(page, line)) {
    if (!line.starts_with("```")) {
      if (rows) *rows += line + "\n";
      continue;
    }
    rows = nullptr;
    in_block = !in_block;
    if (!in_block) continue;
    const std::string info = line.substr(3);
    const std::string kind = info.substr(0, info.find(' '));
    const std::string name = attribute(info, "example");
    if ((kind != "line-source" && kind != "train-source") || name.empty()) continue;
    rows = &examples.rows[{name, kind}];
    const std::string expect = attribute(info, "expect");
    if (!expect.empty()) examples.expect[name] = expect;
  }
  for (auto& [key, text] : examples.rows) {
    if (!text.empty()) text.pop_back();  // the last row's line end
  }
  return examples;
}

TEST(RowPatterns, EachIsTheCookbooksRowsWithItsDefaults) {
  const CookbookExamples cookbook = cookbook_examples();
  ASSERT_FALSE(cookbook.rows.empty());
  std::set<std::pair<std::string, std::string>> patterns;
  for (const RowPattern& p : row_patterns()) {
    const std::pair<std::string, std::string> key{std::string(p.name),
                                                  std::string(kind_of(p.source))};
    EXPECT_TRUE(patterns.insert(key).second) << p.name << " twice for one source";
    const auto shown = cookbook.rows.find(key);
    ASSERT_NE(shown, cookbook.rows.end())
        << "docs/cookbook.md has no " << key.second << " block of example=" << p.name;
    EXPECT_EQ(snippet_defaults(p.snippet), std::optional<std::string>(shown->second)) << p.name;
    const auto expect = cookbook.expect.find(key.first);
    EXPECT_TRUE(expect == cookbook.expect.end() || expect->second == "clean")
        << p.name << " is shown with diagnostics";
  }
  // A pattern comes whole: each source's rows of its example are offered.
  for (const auto& [key, rows] : cookbook.rows) {
    const bool offered = std::any_of(row_patterns().begin(), row_patterns().end(),
                                     [&](const RowPattern& p) { return p.name == key.first; });
    if (offered) {
      EXPECT_TRUE(patterns.contains(key)) << key.first << " lacks its " << key.second;
    }
  }
}

TEST(RowPatterns, TabStopsRunFromOneAndAValueTypedTwiceHasOneDefault) {
  const std::regex tab_stop(R"(\$\{([0-9]+)(?::([^}]*)|\|([^|]*)\|)\})");
  for (const RowPattern& p : row_patterns()) {
    const std::string snippet(p.snippet);
    std::map<int, std::string> defaults;
    for (auto it = std::sregex_iterator(snippet.begin(), snippet.end(), tab_stop);
         it != std::sregex_iterator(); ++it) {
      const int n = std::stoi((*it)[1]);
      const std::string value = (*it)[2].matched ? (*it)[2] : (*it)[3];
      const auto [at, added] = defaults.emplace(n, value);
      EXPECT_EQ(at->second, value) << p.name << ": tab stop " << n;
    }
    ASSERT_FALSE(defaults.empty()) << p.name;
    EXPECT_EQ(defaults.begin()->first, 1) << p.name;
    EXPECT_EQ(defaults.rbegin()->first, static_cast<int>(defaults.size())) << p.name;
    EXPECT_EQ(p.snippet.find('\r'), std::string_view::npos) << p.name;
  }
}

TEST(SnippetDefaults, FillsEachTabStopWithItsDefaultAndRefusesAMalformedOne) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"velocita,  ${1:4200},  ${2:90}", "velocita,  4200,  90"},
      {"a $1 b ${2} c", "a  b  c"},
      {"${3|12,11,2|}", "12"},
      {R"(${1|a\,b,c|})", "a,b"},
      {R"(\$1 \} \\ ${1:x\}y} \n)", R"($1 } \ x}y \n)"},
      {"(Galleria ${5:CROCETTA})", "(Galleria CROCETTA)"},
      {"}", "}"},
      {"${1:open", std::nullopt},
      {"${1:a${2:b}}", std::nullopt},
      {"$", std::nullopt},
      {"${x:a}", std::nullopt},
      {"${1", std::nullopt},
      {"${1|a,b", std::nullopt},
      {"${1|a|", std::nullopt},
      {"end \\", "end \\"},
  };
  for (const auto& [snippet, expected] : cases) {
    EXPECT_EQ(snippet_defaults(snippet), expected) << snippet;
  }
}

}  // namespace
}  // namespace sb
