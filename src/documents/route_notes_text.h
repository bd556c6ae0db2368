// The route notes of any scenario: the author's text file (the notes source
// ID_NUM-note.txt, or a file given), each of its lines a line of the
// document, in Windows-1252 with CR LF after every line.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "translation/message.h"

namespace sb {

// Why a notes text cannot become a document: a character that
// Windows-1252 lacks, at a line and a column (in characters, from 1), or a
// text that is no text (UTF-16, NUL bytes).
struct NotesProblem {
  int line = 0;  // 0 when the problem is the whole file's
  int column = 0;
  std::string what;  // in UTF-8, English
  Message text{};    // the same, to be said in any language
};

// The document's bytes from the text as read: UTF-8 (with or without its
// byte-order mark), or else Windows-1252 as it is.
std::variant<std::string, NotesProblem> route_notes_text(std::string_view text);

}  // namespace sb
