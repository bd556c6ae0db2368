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
Message kilometre_words(double metres) {
  return tr("km {1}", kilometre_text(metres));
}

// "in cells 16 to 220 (km 0+800 to km 11+050)": the stretch of line that
// cells cover, each from its start.
Message cells_words(Long first, Long last) {
  const Message from = kilometre_words(metre_of(Placement::kCellStart, first));
  const Message to = kilometre_words(metre_of(Placement::kCellStart, std::int64_t{last} + 1));
  if (first == last) return tr("in cell {1} ({2} to {3})", first, from, to);
  return tr("in cells {1} to {2} ({3} to {4})", first, last, from, to);
}

// The unit of a row's value, from the English name of its field: "km/h" of
// "speed (km/h)"; per mille as its sign. A unit's symbol is the same in
// every language.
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
Message stored_run_words(const RowSyntax& r, const std::string& written, const StoredRun& run) {
  std::string value = written;
  const std::string unit = unit_of(r);
  if (!unit.empty()) {
    value += " ";
    value += unit;
  }
  const Message cells = cells_words(run.first, run.last);
  if (run.field == &cella::velocita) {
    cella c{};
    c.velocita = run.value;
    return tr("{1} \u2192 stored as {2} {3}, a limit of {4} km/h", value, run.value, cells,
              speed_limit_kmh(c));
  }
  return tr("{1} \u2192 stored as {2} {3}", value, run.value, cells);
}

// "63, 61, 59 and 57": a list of cells.
Message cell_list(const std::vector<std::string>& cells) {
  if (cells.size() == 1) return plain(cells.front());
  std::string head;
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    if (i > 0) head += ", ";
    head += cells[i];
  }
  return tr("{1} and {2}", head, cells.back());
}

// "; approach codes in cells 63, 61, 59 and 57" after a signal in cell 65.
Message approach_words(Long signal_cell) {
  std::vector<std::string> cells;
  for (int k = 1; k <= kSignalApproachCells; ++k) {
    const std::int64_t c = signal_approach_cell(signal_cell, k);
    if (c >= 0) cells.push_back(std::to_string(c));
  }
  if (cells.empty()) return plain("");
  if (cells.size() == 1) return tr("; approach codes in cell {1}", cells.front());
  return tr("; approach codes in cells {1}", cell_list(cells));
}

// "a signal in cell 65 (km 3+200); approach codes in cells 63, 61, 59 and 57".
Message placed_element_words(const PlacedElement& e) {
  const CellKindInfo* info = cell_kind(e.genere);
  const Placement placement = info != nullptr ? info->placement : Placement::kPoint;
  const Message approach = e.genere == kSignal ? approach_words(e.cell) : plain("");
  return tr("{1} in cell {2} ({3}){4}", kind_with_article_text(e.genere), e.cell,
            kilometre_words(metre_of(placement, e.cell)), approach);
}

Message place_words(RowPlace p) {
  switch (p) {
    case RowPlace::kGenerale:
      return tr("in the [generale] section of the line source");
    case RowPlace::kLineElements:
      return tr("in the element sections of the line source, after [generale]");
    case RowPlace::kTrain:
      return tr("in the train source, after [generale]");
  }
  return plain("");
}

// Appends a paragraph, when there is one.
void add_paragraph(std::string& words, const std::string& paragraph) {
  if (paragraph.empty()) return;
  words += "\n\n";
  words += paragraph;
}

// What field `field` of a row of `r` is: the row itself for its keyword, a
// field by its name, in the pages' words.
std::string field_words(const RowSyntax& r, const std::string& keyword, int field,
                        const Language& language) {
  if (field == 0) {
    std::string words = language.say(tr("**`{1}`**: a row read {2}; its fields: {3}", keyword,
                                        place_words(r.place), field_names(r, language)));
    add_paragraph(words, row_description(r, language));
    return words;
  }
  const std::size_t count = r.fields.size();
  if (static_cast<std::size_t>(field) > count) {
    return language.say(tr("a field beyond the {1} of `{2}`: it is read as the next row's keyword",
                           count, keyword));
  }
  const auto k = static_cast<std::size_t>(field);
  std::string words = language.say(tr("**{1}**: field {2} of {3} of `{4}`",
                                      language.translate(r.fields[k - 1]), field, count, keyword));
  const std::string about = field_description(r, k, language);
  add_paragraph(words, about.empty() ? row_description(r, language) : about);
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
                               const CheckFindings& findings, const Language& language) {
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
  h.markdown = field_words(*l.syntax, field_text(0), field, language);
  for (const StoredRun& run : findings.runs) {
    if (run.place.line == at.line + 1 && l.fields.size() > 2) {
      add_paragraph(h.markdown, language.say(stored_run_words(*l.syntax, field_text(2), run)));
    }
  }
  for (const PlacedElement& e : findings.elements) {
    if (e.place.line == at.line + 1) {
      add_paragraph(h.markdown, language.say(placed_element_words(e)));
    }
  }
  h.range = view.field_range(at.line, static_cast<std::size_t>(field));
  return h;
}

}  // namespace sb
