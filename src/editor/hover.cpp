#include "editor/hover.h"

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "compiler/storers.h"
#include "editor/source_docs.h"
#include "editor/source_view.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

// "km 11+050".
std::string kilometre_words(double metres) {
  std::string words = "km ";
  words += kilometre_text(metres);
  return words;
}

// "cells 16 to 220 (km 0+800 to km 11+050)": the stretch of line that cells
// cover, each from its start.
std::string cells_words(Long first, Long last) {
  std::string words = first == last ? "cell " : "cells ";
  words += std::to_string(first);
  if (first != last) {
    words += " to ";
    words += std::to_string(last);
  }
  words += " (";
  words += kilometre_words(metre_of(Placement::kCellStart, first));
  words += " to ";
  words += kilometre_words(metre_of(Placement::kCellStart, std::int64_t{last} + 1));
  words += ")";
  return words;
}

// The unit of a row's value, from the name of its field: "km/h" of
// "velocita (km/h)"; per mille as its sign.
std::string unit_of(const RowSyntax& r) {
  if (r.fields.size() < 2) return {};
  const std::string_view name = r.fields[1];
  const std::size_t open = name.find('(');
  if (open == std::string_view::npos || name.back() != ')') return {};
  const std::string unit(name.substr(open + 1, name.size() - open - 2));
  return unit == "per mille" ? "\u2030" : unit;
}

// "95 km/h → stored as 19 in cells 16 to 220 (km 0+800 to km 11+050), a
// limit of 95 km/h": what a row of a running value became, from the value
// its row gives (UTF-8).
std::string stored_run_words(const RowSyntax& r, const std::string& written, const StoredRun& run) {
  std::string words = written;
  const std::string unit = unit_of(r);
  if (!unit.empty()) {
    words += " ";
    words += unit;
  }
  words += " \u2192 stored as ";
  words += std::to_string(run.value);
  words += " in ";
  words += cells_words(run.first, run.last);
  if (run.field == &cella::velocita) {
    cella c{};
    c.velocita = run.value;
    words += ", a limit of ";
    words += std::to_string(speed_limit_kmh(c));
    words += " km/h";
  }
  return words;
}

// "; approach codes in cells 63, 61, 59 and 57" after a signal in cell 65.
std::string approach_words(Long signal_cell) {
  std::vector<std::string> cells;
  for (int k = 1; k <= kSignalApproachCells; ++k) {
    const std::int64_t c = signal_approach_cell(signal_cell, k);
    if (c >= 0) cells.push_back(std::to_string(c));
  }
  std::string words;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i == 0) {
      words += cells.size() > 1 ? "; approach codes in cells " : "; approach codes in cell ";
    } else {
      words += i + 1 == cells.size() ? " and " : ", ";
    }
    words += cells[i];
  }
  return words;
}

// "a signal in cell 65 (km 3+200); approach codes in cells 63, 61, 59 and 57".
std::string placed_element_words(const PlacedElement& e) {
  const CellKindInfo* info = cell_kind(e.genere);
  const Placement placement = info != nullptr ? info->placement : Placement::kPoint;
  std::string words = kind_with_article(e.genere);
  words += " in cell ";
  words += std::to_string(e.cell);
  words += " (";
  words += kilometre_words(metre_of(placement, e.cell));
  words += ")";
  if (e.genere == kSignal) words += approach_words(e.cell);
  return words;
}

std::string_view place_words(RowPlace p) {
  switch (p) {
    case RowPlace::kGenerale:
      return "the [generale] section of the line source";
    case RowPlace::kLineElements:
      return "the element sections of the line source, after [generale]";
    case RowPlace::kTrain:
      return "the train source, after [generale]";
  }
  return "";
}

// Appends a paragraph, when there is one.
void add_paragraph(std::string& words, const std::string& paragraph) {
  if (paragraph.empty()) return;
  words += "\n\n";
  words += paragraph;
}

// What field `field` of a row of `r` is: the row itself for its keyword, a
// field by its name, in the pages' words.
std::string field_words(const RowSyntax& r, const std::string& keyword, int field) {
  std::string words;
  const std::string fields = std::to_string(r.fields.size());
  if (field == 0) {
    words += "**`";
    words += keyword;
    words += "`**: a row read in ";
    words += place_words(r.place);
    words += "; its fields: ";
    for (std::size_t k = 0; k < r.fields.size(); ++k) {
      if (k > 0) words += ", ";
      words += r.fields[k];
    }
    add_paragraph(words, row_description(r));
  } else if (static_cast<std::size_t>(field) <= r.fields.size()) {
    const auto k = static_cast<std::size_t>(field);
    words += "**";
    words += r.fields[k - 1];
    words += "**: field ";
    words += std::to_string(field);
    words += " of ";
    words += fields;
    words += " of `";
    words += keyword;
    words += "`";
    const std::string about = field_description(r, k);
    add_paragraph(words, about.empty() ? row_description(r) : about);
  } else {
    words += "a field beyond the ";
    words += fields;
    words += " of `";
    words += keyword;
    words += "`: it is read as the next row's keyword";
  }
  return words;
}

}  // namespace

CheckFindings findings_of(const ReaderReport& reading, Source source) {
  CheckFindings f;
  for (const PlacedElement& e : reading.elements) {
    if (e.place.source == source) f.elements.push_back(e);
  }
  for (const StoredRun& run : reading.runs) {
    if (run.place.source == source) f.runs.push_back(run);
  }
  return f;
}

std::optional<HoverInfo> hover(std::string_view text, Source source, TextPosition at,
                               const CheckFindings& findings) {
  const SourceView view = view_source(text, source);
  if (at.line < 0 || static_cast<std::size_t>(at.line) >= view.lines.size()) return std::nullopt;
  const SourceLine& l = view.lines[static_cast<std::size_t>(at.line)];
  if (l.kind != LineKind::kRow) return std::nullopt;
  const int field = view.field_at(at.line, at.character);
  if (field < 0) return std::nullopt;
  // UTF-8 Markdown: the source's own words are converted from Windows-1252,
  // the pages' are UTF-8 already.
  const auto field_text = [&](std::size_t k) {
    return utf8_from_cp1252(view.field_text(text, at.line, k));
  };
  HoverInfo h;
  h.markdown = field_words(*l.syntax, field_text(0), field);
  for (const StoredRun& run : findings.runs) {
    if (run.place.line == at.line + 1 && l.fields.size() > 2) {
      add_paragraph(h.markdown, stored_run_words(*l.syntax, field_text(2), run));
    }
  }
  for (const PlacedElement& e : findings.elements) {
    if (e.place.line == at.line + 1) add_paragraph(h.markdown, placed_element_words(e));
  }
  h.range = view.field_range(at.line, static_cast<std::size_t>(field));
  return h;
}

}  // namespace sb
