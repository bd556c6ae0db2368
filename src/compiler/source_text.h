// A source text cut into lines and fields by the rules of the field reader,
// which reads through these functions: the tools that show a source (the
// line under a diagnostic, the editor's view of a source) cut it with them
// too, so that every tool sees the lines and fields that the reader sees.
//
// A line ends at CR LF, a lone LF or a lone CR. A field begins after the
// blanks before it and ends at a comma or a line end; one that begins with a
// double quote runs first to its closing quote on its line, so that it may
// hold commas. A number also ends at a blank. Nothing here reads out of the
// text it is given, whatever the offsets.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sb {

// How a source was saved, as its bytes tell before any of it is read. A
// source is Windows-1252 text; an editor may have saved it as UTF-8 with a
// byte-order mark (EF BB BF) in front, or as UTF-16, whose every other byte
// is NUL for the ASCII letters of a source; other NUL bytes make it no text.
enum class TextForm {
  kPlain,         // no mark and no NUL byte: read as Windows-1252
  kUtf8WithMark,  // begins with the UTF-8 byte-order mark
  kUtf16Le,       // a UTF-16 mark FF FE, or NUL after each of its first bytes
  kUtf16Be,       // a UTF-16 mark FE FF, or NUL before each of its first bytes
  kBinary,        // NUL bytes otherwise: not a text file
};
TextForm text_form(std::string_view text);

// The length of the line end at `at`: 2 for CR LF, 1 for a lone CR or LF,
// 0 when none stands there or `at` is past the text.
std::size_t line_end_length(std::string_view text, std::size_t at);

// The offset of the first line end at or after `from`; the text's size when
// there is none.
std::size_t end_of_line(std::string_view text, std::size_t from);

// The first offset at or after `from` that holds no blank.
std::size_t skip_blanks(std::string_view text, std::size_t from);

// `end` moved back over the blanks before it, not before `begin`.
std::size_t trimmed_end(std::string_view text, std::size_t begin, std::size_t end);

// One line of a text: its bytes are [start, end), its line end [end, next).
// The last line of a text without a final line end has `next` == `end`.
struct TextLine {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

// Every line of a text. A line end closes a line, so that "a\r\n" is one
// line; what follows the last line end is a line when it is not empty, and
// the empty text has none.
std::vector<TextLine> cut_lines(std::string_view text);

// Where a field that begins at `begin` (after its blanks) ends: at the comma,
// the line end or the end of the text that closes it. For a field that
// begins with a double quote, `quoted` is set and its text runs from after
// that quote to `quote_end`: its closing quote, or where its line ends when
// the quote is not `closed`.
struct FieldEnd {
  std::size_t end = 0;
  bool quoted = false;
  bool closed = false;
  std::size_t quote_end = 0;
};

// A text field: a quoted one runs on after its closing quote to the comma
// or line end, what stands there being part of the field.
FieldEnd text_field_end(std::string_view text, std::size_t begin);
// A number field: it also ends at a blank, and a quoted one right after its
// closing quote.
FieldEnd number_field_end(std::string_view text, std::size_t begin);

// One field of a line, in bytes from the start of the line: [begin, end)
// runs from after the blanks before it to the comma or the line's end that
// closes it, and `trimmed_end` drops the blanks at its end.
struct TextField {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t trimmed_end = 0;
};

// The fields of one line (given without its line end), each cut as a text
// field: at least one, empty for an empty line. `unclosed_quote`, when
// given, tells whether a quoted field runs to the end of the line.
std::vector<TextField> cut_fields(std::string_view line, bool* unclosed_quote = nullptr);

}  // namespace sb
