// The editor's view of a source: its lines cut into fields as the reader
// cuts them (compiler/source_text.h), each line known as a section header, a
// comment, a row of a known keyword or something else, and the sections the
// headers open. Every feature of the editor starts from this view.
//
// The view works on the source's Windows-1252 bytes, where one byte is one
// UTF-16 unit of the editor's text, so that byte columns are the editor's
// columns (editor/text_range.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/source_text.h"
#include "editor/text_range.h"
#include "sources/row_syntax.h"

namespace sb {

enum class LineKind {
  kBlank,    // nothing but blanks
  kIgnored,  // before the first [generale]: the reader never reads it
  kHeader,   // a section header
  kComment,  // a comment: its first field holds '-'
  kRow,      // a row of a known keyword
  kOther,    // anything else (an unknown keyword, the rest of a row)
};

// A line: its bytes [start, end) in the text and where the next begins
// (TextLine), and its fields, in bytes from the line's start.
struct SourceLine : TextLine {
  LineKind kind = LineKind::kBlank;
  std::vector<TextField> fields;      // at least one
  bool unclosed_quote = false;        // a quoted text runs to the end of the line
  const RowSyntax* syntax = nullptr;  // for kRow
  int section = -1;                   // index into SourceView::sections; -1 before the first
};

struct SourceSection {
  int header_line = 0;  // 0-based
  int last_line = 0;    // 0-based, the last line before the next header
  std::string name;     // the header as written, blanks trimmed
};

struct SourceView {
  Source source = Source::kLine;
  std::vector<SourceLine> lines;  // 0-based; at least one
  std::vector<SourceSection> sections;

  // The text of a field of a line, blanks trimmed; empty when there is none.
  std::string_view field_text(std::string_view text, int line, std::size_t field) const;
  // The field of a line under a byte column (0-based): a field owns the
  // blanks before it and its comma. -1 when none is.
  int field_at(int line, std::size_t column) const;
  // The range a field of a line covers, blanks trimmed.
  TextRange field_range(int line, std::size_t field) const;
  // The whole of the lines from `first` to `last`: from the start of the
  // first to the end of the last.
  TextRange lines_range(int first, int last) const;
  // Where the rows of a line are read: kGenerale, kLineElements or kTrain.
  RowPlace place(int line) const;
  // The line and column of a byte offset of the text.
  TextPosition position_of(std::size_t offset) const;
};

// Cuts a source text into its lines and fields; the empty text has one empty
// line. Never reads out of `text`.
SourceView view_source(std::string_view text, Source source);

}  // namespace sb
