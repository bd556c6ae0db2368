// The authors' pages in Italian (docs/it/) against the English pages they
// translate: the same sections, level by level, and the same examples in
// them (the same kind of block with the same attributes, the same sources
// and the same commands), so that a reader of either language runs the same
// session. A console block's quoted output and a command's own shell comment
// are prose and may be in either language; a shown-only block without a file
// is compared by its kind and attributes alone. Each page links to the
// other. The docs test runs the Italian pages' examples as it runs every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs/console_session.h"
#include "docs/markdown_blocks.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kProject = fs::path(SCENARIO_BUILDER_DOCS_DIR).parent_path();

// A span of an English page: from the heading `from` (empty: the top of the
// page) up to the heading `until` (empty: the end of the page).
struct PageSpan {
  std::string page;
  std::string from;
  std::string until;
};

// An Italian page and the English it translates, span after span.
struct Translation {
  std::string page;
  std::vector<PageSpan> english;
};

// The Italian pages written so far. The entry page for authors is the top
// README's introduction and its section for authors; the guide of docs/
// keeps a page of its own, since its session and the README's write the
// same folders and one page runs in one folder.
const std::vector<Translation> kTranslations = {
    {"docs/it/tutorial.md", {{"docs/tutorial.md", "", ""}}},
    {"docs/it/cookbook.md", {{"docs/cookbook.md", "", ""}}},
    {"docs/it/line-source.md", {{"docs/line-source.md", "", ""}}},
    {"docs/it/train-source.md", {{"docs/train-source.md", "", ""}}},
    {"docs/it/error-codes.md", {{"docs/error-codes.md", "", ""}}},
    {"docs/it/editors.md", {{"docs/editors.md", "", ""}}},
    {"docs/it/README.md",
     {{"README.md", "", "Set-up"},
      {"README.md", "Tools for scenario authors", "Windows executable"}}},
    {"docs/it/guida.md", {{"docs/README.md", "", ""}}},
    {"docs/it/documents.md", {{"docs/documents.md", "", ""}}},
    {"docs/it/compiled-files.md", {{"docs/compiled-files.md", "", ""}}},
    {"docs/it/decompile.md", {{"docs/decompile.md", "", ""}}},
};

// The English authors' pages still to be translated, with the Italian page
// each will have: when one is written, it moves to kTranslations. The
// Italian pages link to these in English.
const std::vector<Translation> kNotYetTranslated = {};

std::string read_text(const std::string& page) {
  std::ifstream in(kProject / page, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A heading or a fenced block of a page, in the order of the page.
struct Item {
  std::string page;
  std::size_t line = 0;
  int level = 0;        // a heading's level; 0 for a block
  std::string heading;  // the heading's text
  FencedBlock block;
};

std::vector<Item> items_of(const std::string& page, const std::string& text) {
  const std::vector<FencedBlock> blocks = read_fenced_blocks(text).blocks;
  std::vector<Item> items;
  std::istringstream in(text);
  std::size_t n = 0, next_block = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (next_block < blocks.size() && n == blocks[next_block].line) {
      items.push_back({page, n, 0, {}, blocks[next_block]});
      // Past the block's body and its closing fence.
      for (std::size_t k = 0; k <= blocks[next_block].body.size() && std::getline(in, line); ++k)
        ++n;
      ++next_block;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ') {
      items.push_back({page, n, static_cast<int>(hashes), line.substr(hashes + 1), {}});
    }
  }
  return items;
}

// The items of a span of an English page; a heading it names and the page lacks is a
// failure of the table above.
std::vector<Item> items_of(const PageSpan& span) {
  const std::vector<Item> all = items_of(span.page, read_text(span.page));
  const auto at = [&](const std::string& heading) {
    const auto it = std::find_if(
        all.begin(), all.end(), [&](const Item& i) { return i.level > 0 && i.heading == heading; });
    if (it == all.end()) ADD_FAILURE() << span.page << " has no heading \"" << heading << "\"";
    return it;
  };
  const auto first = span.from.empty() ? all.begin() : at(span.from);
  const auto last = span.until.empty() ? all.end() : at(span.until);
  if (first > last) return {};
  return {first, last};
}

// A command less its own comment (which is prose), the `# exit N` that the
// docs test reads included: everything from a `#` that begins a word
// outside quotes.
std::string without_comment(const std::string& command) {
  std::string out;
  std::istringstream lines(command);
  for (std::string line; std::getline(lines, line);) {
    char quote = 0;
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        end = i;
        break;
      }
    }
    line.erase(end);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// What of a block must be the same in both languages, as lines; the first
// line says what they are.
std::vector<std::string> compared_lines(const FencedBlock& b) {
  std::vector<std::string> lines;
  if (b.kind == "console") {
    std::optional<std::size_t> stray;
    for (const ConsoleCommand& c : console_commands(b.body, 1, stray)) {
      lines.push_back("$ " + without_comment(c.text) + "  (exit " +
                      std::to_string(c.expected_status) + ")");
    }
    return lines;
  }
  if (is_run_kind(b.kind) || b.has("file")) return b.body;
  return lines;
}

std::string info_of(const FencedBlock& b) {
  std::string info = b.kind;
  for (const auto& [key, value] : b.attributes)
    info += " " + (value.empty() ? key : key + "=" + value);
  return info;
}

// The first difference of two blocks, or nothing.
std::optional<std::string> block_difference(const FencedBlock& italian,
                                            const FencedBlock& english) {
  if (info_of(italian) != info_of(english)) {
    return "```" + info_of(italian) + " where the English has ```" + info_of(english);
  }
  const std::vector<std::string> a = compared_lines(italian), b = compared_lines(english);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string ai = i < a.size() ? a[i] : "(nothing)";
    const std::string bi = i < b.size() ? b[i] : "(nothing)";
    if (ai != bi) {
      return "line " + std::to_string(i + 1) + " of what is compared differs:\n  Italian: " + ai +
             "\n  English: " + bi;
    }
  }
  return std::nullopt;
}

std::string where(const Item& i) {
  return i.page + ":" + std::to_string(i.line) +
         (i.level > 0 ? " (" + std::string(i.level, '#') + " " + i.heading + ")"
                      : " (```" + info_of(i.block) + ")");
}

// The first place where the Italian items differ from the English ones, or
// nothing.
std::optional<std::pair<std::size_t, std::string>> first_difference(
    const std::vector<Item>& italian, const std::vector<Item>& english) {
  std::string section = "the top of the page";
  for (std::size_t k = 0; k < std::max(italian.size(), english.size()); ++k) {
    if (k >= italian.size()) {
      return std::pair{italian.empty() ? 1 : italian.back().line,
                       "the page ends where the English goes on with " + where(english[k])};
    }
    const Item& it = italian[k];
    if (k >= english.size()) return std::pair{it.line, "more than the English: " + where(it)};
    const Item& en = english[k];
    const std::string in = ", in the section " + section;
    if ((it.level > 0) != (en.level > 0) || it.level != en.level) {
      return std::pair{it.line, where(it) + in + " stands where the English has " + where(en)};
    }
    if (it.level > 0) {
      section = "\"" + it.heading + "\" (\"" + en.heading + "\")";
      continue;
    }
    if (const auto d = block_difference(it.block, en.block)) {
      return std::pair{
          it.line, "the example " + where(it) + in + " is not the one of " + where(en) + ": " + *d};
    }
  }
  return std::nullopt;
}

std::vector<Item> english_items(const Translation& t) {
  std::vector<Item> items;
  for (const PageSpan& span : t.english) {
    const std::vector<Item> more = items_of(span);
    items.insert(items.end(), more.begin(), more.end());
  }
  return items;
}

// The anchor a heading is reached by, as the Markdown renderers of the
// forges make it: lower case, blanks as hyphens, punctuation dropped, letters
// of any alphabet kept.
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  for (std::size_t i = 0; i < heading.size();) {
    const unsigned char c = static_cast<unsigned char>(heading[i]);
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    length = std::min(length, heading.size() - i);
    if (c < 0x80) {
      if (std::isalnum(c) != 0) anchor += static_cast<char>(std::tolower(c));
      if (c == ' ' || c == '-') anchor += '-';
      if (c == '_') anchor += '_';
    } else {
      // The code point, to tell a letter from a sign (‰, –, ×, →).
      char32_t code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (heading[i + k] & 0x3F);
      const bool sign = code < 0xC0 || code == 0xD7 || code == 0xF7 ||
                        (code >= 0x2000 && code < 0x2C00) || (code >= 0x3000 && code < 0x3040);
      if (!sign) anchor += heading.substr(i, length);
    }
    i += length;
  }
  return anchor;
}

// The links of a page to other pages of the project and to its own
// sections: the target of each `](...)` that is no web address, with its
// line.
std::vector<std::pair<std::size_t, std::string>> links_of(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> links;
  std::istringstream in(text);
  std::size_t n = 0;
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.find("```") != std::string::npos) in_block = !in_block;
    if (in_block) continue;
    for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const std::size_t end = line.find(')', at + 2);
      if (end == std::string::npos) break;
      const std::string target = line.substr(at + 2, end - at - 2);
      if (target.find("://") == std::string::npos && !target.starts_with("mailto:")) {
        links.push_back({n, target});
      }
    }
  }
  return links;
}

// A Markdown link from `from`'s folder to `to`, as the page writes it.
std::string link_target(const std::string& from, const std::string& to) {
  return "](" +
         (kProject / to).lexically_relative((kProject / from).parent_path()).generic_string();
}

TEST(Translations, EachItalianPageHasTheSectionsAndExamplesOfItsEnglishOne) {
  for (const Translation& t : kTranslations) {
    const std::string text = read_text(t.page);
    if (text.empty()) {
      ADD_FAILURE() << t.page << " is missing or empty";
      continue;
    }
    if (const auto d = first_difference(items_of(t.page, text), english_items(t))) {
      ADD_FAILURE_AT(t.page.c_str(), static_cast<int>(d->first)) << t.page << ": " << d->second;
    }
  }
}

TEST(Translations, EachPairLinksToTheOther) {
  for (const Translation& t : kTranslations) {
    const std::string italian = read_text(t.page);
    std::set<std::string> pages;
    for (const PageSpan& span : t.english) pages.insert(span.page);
    for (const std::string& english : pages) {
      EXPECT_NE(read_text(english).find(link_target(english, t.page)), std::string::npos)
          << english << " does not link to " << t.page << " (`" << link_target(english, t.page)
          << ")`)";
      EXPECT_NE(italian.find(link_target(t.page, english)), std::string::npos)
          << t.page << " does not link back to " << english << " (`" << link_target(t.page, english)
          << ")`)";
    }
  }
}

// A link of an Italian page reaches its page, and the section it names: the
// Italian pages link to one another by their Italian headings, and to the
// pages not yet translated by their English ones.
TEST(Translations, EveryLinkOfAnItalianPageReachesItsTarget) {
  for (const Translation& t : kTranslations) {
    for (const auto& [line, target] : links_of(read_text(t.page))) {
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path path =
          file.empty() ? kProject / t.page : (kProject / t.page).parent_path() / file;
      if (!fs::exists(path)) {
        ADD_FAILURE_AT(t.page.c_str(), static_cast<int>(line))
            << t.page << ": the link " << target << " reaches no file";
        continue;
      }
      if (hash == std::string::npos || path.extension() != ".md") continue;
      const std::string anchor = target.substr(hash + 1);
      const std::string page = path.lexically_relative(kProject).generic_string();
      bool found = false;
      for (const Item& i : items_of(page, read_text(page))) {
        found = found || (i.level > 0 && anchor_of(i.heading) == anchor);
      }
      if (!found) {
        ADD_FAILURE_AT(t.page.c_str(), static_cast<int>(line))
            << t.page << ": the link " << target << " names no section of " << page;
      }
    }
  }
}

// No Italian page escapes the comparison, and none is listed twice.
TEST(Translations, EveryItalianPageIsListed) {
  std::set<std::string> listed, pending;
  for (const Translation& t : kTranslations) {
    EXPECT_TRUE(listed.insert(t.page).second) << t.page << " is listed twice";
  }
  for (const Translation& t : kNotYetTranslated) pending.insert(t.page);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kProject / "docs/it")) {
    if (!e.is_regular_file() || e.path().extension() != ".md") continue;
    const std::string page = e.path().lexically_relative(kProject).generic_string();
    if (pending.count(page) != 0) {
      ADD_FAILURE() << page << " is written: move it from kNotYetTranslated to kTranslations";
    } else if (listed.count(page) == 0) {
      ADD_FAILURE() << page << " is no translation listed in kTranslations";
    }
  }
}

// The comparison itself, on small pages: each kind of difference is found
// and named, and what may differ by language passes.
TEST(Translations, FindsTheFirstDifference) {
  const std::string english =
      "# Title\n\n## One\n\n```console\n$ scenario-builder check a b  # both files  # exit 1\n"
      "1 error, no warning\n```\n\n### Deeper\n\n```line-source file=a.txt\n[generale]\n```\n\n"
      "```json\n{\"a\": 1}\n```\n\n## Two\n";
  const std::string italian =
      "# Titolo\n\n## Uno\n\n```console\n$ scenario-builder check a b  # i due file  # exit 1\n"
      "1 errore, nessun avvertimento\n```\n\n### Più a fondo\n\n```line-source file=a.txt\n"
      "[generale]\n```\n\n```json\n{\"a\": 2}\n```\n\n## Due\n";
  const auto compare = [&](const std::string& it) {
    const auto d = first_difference(items_of("it.md", it), items_of("en.md", english));
    return d ? d->second : std::string();
  };
  EXPECT_EQ(compare(italian), "");

  struct Case {
    const char* what;
    std::string from, to;
    const char* expected;  // what the failure must say, in part
  };
  const std::vector<Case> cases = {
      {"a heading one level off", "### Più a fondo", "## Più a fondo",
       "it.md:10 (## Più a fondo), in the section \"Uno\" (\"One\") stands where the English has "
       "en.md:10 (### Deeper)"},
      {"another command", "check a b  # i due", "check b a  # i due",
       "line 1 of what is compared differs:\n  Italian: $ scenario-builder check b a  (exit 1)"},
      {"another exit status", "# i due file  # exit 1", "# i due file",
       "Italian: $ scenario-builder check a b  (exit 0)"},
      {"another source", "```line-source file=a.txt\n[generale]",
       "```line-source file=a.txt\n[fine]", "Italian: [fine]\n  English: [generale]"},
      {"another attribute", "```line-source file=a.txt", "```line-source file=b.txt",
       "```line-source file=b.txt where the English has ```line-source file=a.txt"},
      {"an example left out", "```json\n{\"a\": 2}\n```\n", "",
       "it.md:17 (## Due), in the section \"Più a fondo\" (\"Deeper\") stands where the English "
       "has en.md:16 (```json)"},
      {"a section left out", "\n## Due\n", "\n",
       "the page ends where the English goes on with en.md:20 (## Two)"},
  };
  for (const Case& c : cases) {
    std::string it = italian;
    const std::size_t at = it.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    it.replace(at, c.from.size(), c.to);
    EXPECT_NE(compare(it).find(c.expected), std::string::npos) << c.what << ": the failure says\n"
                                                               << compare(it);
  }
}

TEST(Translations, AnAnchorIsTheHeadingAsTheForgesMakeIt) {
  EXPECT_EQ(anchor_of("4. L'orario, e un errore"), "4-lorario-e-un-errore");
  EXPECT_EQ(anchor_of("Velocità massime (velocita)"), "velocità-massime-velocita");
  EXPECT_EQ(anchor_of("Signs (cartello_indicatore)"), "signs-cartello_indicatore");
  EXPECT_EQ(anchor_of("Una pendenza del 25 ‰ – o più"), "una-pendenza-del-25---o-più");
}

TEST(Translations, ACommandsCommentIsProse) {
  EXPECT_EQ(without_comment("scenario-builder diff a b   # what changed  # exit 1"),
            "scenario-builder diff a b");
  EXPECT_EQ(without_comment("grep -e '#x' \"a # b\" f#g # note"), "grep -e '#x' \"a # b\" f#g");
  EXPECT_EQ(without_comment("cat a \\\n  b # note"), "cat a \\\n  b");
}

}  // namespace
}  // namespace sb::testing
