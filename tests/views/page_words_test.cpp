// The viewer's words: one table, every word the page's template and script
// name in it, and a page in any language with its words from the catalogue.
#include "views/page_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/route_values.h"
#include "support/view_page_data.h"
#include "views/view.h"

namespace sb {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

Language language(const char* code) {
  return *Language::named(code);
}

// The words table a page carries (the element #page-words).
nlohmann::json page_words_of(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"page-words\">";
  const std::size_t begin = page.find(open);
  if (begin == std::string::npos) return nullptr;
  const std::size_t from = begin + open.size();
  return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

// The page's own script: the last <script> element.
std::string script_of(const std::string& page) {
  const std::size_t open = page.rfind("<script");
  const std::size_t from = page.find('>', open) + 1;
  return page.substr(from, page.rfind("</script>") - from);
}

// A language that says each word as its key in marks (@@key@@), to see
// where the page puts which word.
Language marking_language() {
  std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const PageWord& w : page_words()) {
    std::string english;
    for (const char c : w.english) english += c == '"' ? std::string("\\\"") : std::string(1, c);
    po += "\nmsgid \"" + english + "\"\nmsgstr \"@@" + std::string(w.key) + "@@\"\n";
  }
  return Language::from_catalogue("xx", po);
}

// The keys the script asks word() for, as written: word('key' and
// word(test ? 'key' : 'key').
std::set<std::string> keys_the_script_asks_for(const std::string& script) {
  const std::regex call(R"(word\((?:[^'(),]*\?\s*)?'([a-z_]+)'(?:\s*:\s*'([a-z_]+)')?)");
  std::set<std::string> keys;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), call);
       it != std::sregex_iterator(); ++it) {
    for (std::size_t g = 1; g <= 2; ++g)
      if ((*it)[g].matched) keys.insert((*it)[g].str());
  }
  return keys;
}

// Every word the template and the script name is in the table, and every
// word of the table is named by one of them, so that none is missing or
// left over; the keys are unique.
TEST(PageWords, TheTableHoldsEveryWordThePageNamesAndNoOther) {
  std::set<std::string> table;
  for (const PageWord& w : page_words()) {
    EXPECT_TRUE(table.insert(std::string(w.key)).second) << "twice: " << w.key;
    EXPECT_FALSE(w.english.empty()) << w.key;
  }
  const std::string page = view_page(ViewData{}, marking_language());
  const std::string script = script_of(page);
  const std::set<std::string> asked = keys_the_script_asks_for(script);
  EXPECT_GT(asked.size(), 20u);
  for (const std::string& key : asked) EXPECT_TRUE(table.count(key)) << "no word " << key;

  // The HTML the program fills, without the table the script reads.
  const std::size_t words = page.find("id=\"page-words\"");
  const std::string html = page.substr(0, words) + page.substr(page.find("</script>", words));
  for (const std::string& key : table) {
    const bool named = html.find("@@" + key + "@@") != std::string::npos ||
                       script.find("'" + key + "'") != std::string::npos;
    EXPECT_TRUE(named) << "a word no part of the page names: " << key;
  }
  // Every {{...}} of the template is a word: none is left in a page.
  EXPECT_THAT(view_page(ViewData{}), Not(HasSubstr("{{")));
}

// The text a person reads in the page's HTML (before its script runs): the
// text outside <script>, <style> and <code>, and the attributes a person
// reads, with character references left out.
std::string text_for_people(const std::string& page) {
  // Cut without a regular expression, whose backtracking the page's long
  // script would exhaust.
  std::string text;
  for (std::size_t at = 0; at < page.size();) {
    std::size_t open = std::string::npos;
    std::string close;
    for (const char* element : {"script", "style", "code"}) {
      const std::size_t p = page.find(std::string("<") + element, at);
      if (p < open) {
        open = p;
        close = std::string("</") + element + ">";
      }
    }
    text += page.substr(at, open == std::string::npos ? open : open - at);
    if (open == std::string::npos) break;
    const std::size_t end = page.find(close, open);
    at = end == std::string::npos ? page.size() : end + close.size();
  }
  std::string attributes;
  const std::regex read(R"re(\b(?:title|placeholder|aria-label)="([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), read); it != std::sregex_iterator();
       ++it)
    attributes += " " + (*it)[1].str();
  text = std::regex_replace(text, std::regex(R"(<[^>]*>)"), " ") + attributes;
  return std::regex_replace(text, std::regex(R"(&#?[A-Za-z0-9]+;)"), " ");
}

// Runs of two or more plain ASCII letters: words that bypassed the
// catalogue, in a page of the pseudo-language.
std::vector<std::string> plain_words(const std::string& text) {
  std::vector<std::string> found;
  const std::regex letters("[A-Za-z]{2,}");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), letters);
       it != std::sregex_iterator(); ++it)
    found.push_back((*it)[0].str());
  return found;
}

TEST(PageWords, InThePseudoLanguageEveryWordOfThePageGoesThroughTheCatalogue) {
  for (const bool live : {false, true}) {
    const std::string page = live ? live_view_page(ViewData{}, "n0nce", language("pseudo"))
                                  : view_page(ViewData{}, language("pseudo"));
    const std::vector<std::string> plain = plain_words(text_for_people(page));
    EXPECT_TRUE(plain.empty()) << "live " << live << ": " << plain.front();
    EXPECT_THAT(
        page, HasSubstr(live ? "<html lang=\"en-XA\" data-live=\"1\">" : "<html lang=\"en-XA\">"));
    // The words the script writes: each said through the catalogue.
    const nlohmann::json words = page_words_of(page);
    for (const auto& [key, text] : words.items())
      EXPECT_THAT(text.get<std::string>(), ::testing::StartsWith("[")) << key;
  }
  // And a bypass would be found: the English page has plain words.
  EXPECT_FALSE(plain_words(text_for_people(view_page(ViewData{}))).empty());
}

// The Italian page: its language said, its words from the catalogue, in the
// template and in the script's table alike; the scenario's data the same
// bytes as the English page's.
TEST(PageWords, TheItalianPageSpeaksItalianAndItsDataIsTheEnglishPages) {
  ViewData d;
  d.percorso.assign(40, cella{});
  d.oggetti[kScenarioItem].testo = "<S&>";
  const std::string english_page = view_page(d);
  const std::string italian = view_page(d, language("it"));
  EXPECT_THAT(italian, HasSubstr("<html lang=\"it\">"));
  EXPECT_THAT(italian,
              HasSubstr("<title>Scenario &lt;S&amp;&gt; \u2014 treno (senza numero)</title>"));
  EXPECT_THAT(italian, HasSubstr("<h2>Profilo <span class=\"aside\">"));
  EXPECT_THAT(italian, HasSubstr("<code>scenario-builder check</code> avverte"));
  EXPECT_EQ(page_words_of(italian).at("live_heading"), "Errori e avvertimenti");
  EXPECT_EQ(page_words_of(english_page).at("live_heading"), "Errors and warnings");
  EXPECT_EQ(testing::view_page_data(italian), testing::view_page_data(english_page));
  EXPECT_THAT(english_page, HasSubstr("<html lang=\"en\">"));
  EXPECT_THAT(live_view_page(d, "n0nce", language("it")),
              HasSubstr("<html lang=\"it\" data-live=\"1\">"));
}

// A word that holds what HTML or a script would read as its own is said as
// text: escaped in the template, made safe in the script's table.
TEST(PageWords, AWordCannotEndTheScriptOrOpenAnElement) {
  const std::string po =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgid \"Profile\"\nmsgstr \"<b>P&</b>\"\n\n"
      "msgid \"Errors and warnings\"\nmsgstr \"</script><script>alert(1)\"\n";
  const Language hostile = Language::from_catalogue("xx", po);
  const std::string page = view_page(ViewData{}, hostile);
  EXPECT_THAT(page, HasSubstr("<h2>&lt;b&gt;P&amp;&lt;/b&gt; <span"));
  EXPECT_THAT(page, Not(HasSubstr("</script><script>alert")));
  EXPECT_EQ(page_words_of(page).at("live_heading"), "</script><script>alert(1)");
}

}  // namespace
}  // namespace sb
