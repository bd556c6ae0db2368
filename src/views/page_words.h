// The words of the viewer's page (views/view_page/): every title, button,
// legend, tooltip, banner and axis label the page shows, each kept here once
// in English under a key. The page's template names a word as {{key}},
// which views/view.cpp fills in the page's language; the script reads the
// same table, said in that language, from the JSON of the element
// #page-words, and words a text with word(key, ...), which fills the places
// {1}, {2}, ...
//
// Nothing a script reads depends on these words: the scenario's data, the
// attributes a check reads and the preview's JSON keep their English names.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "translation/language.h"

namespace sb {

struct PageWord {
  std::string_view key;
  std::string_view english;  // a template with places, marked for the catalogue
};

// Every word of the page, in the order the page shows them.
std::span<const PageWord> page_words();

// The English of a word; empty for a key the table does not hold.
std::string_view page_word_english(std::string_view key);

// The table said in a language, as the JSON object {"key": "text", ...} that
// the page's script reads; made safe inside a <script> element.
std::string page_words_json(const Language& language);

}  // namespace sb
