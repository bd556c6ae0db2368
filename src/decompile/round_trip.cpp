#include "decompile/round_trip.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "compiler/error_codes.h"
#include "compiler/memory_sources.h"
#include "compiler/route_values.h"
#include "readback/compiled_file.h"
#include "readback/record_changes.h"
#include "readback/route_reading.h"
#include "translation/language.h"

namespace sb {

namespace {

// The records listed one by one; the rest are counted.
constexpr std::size_t kListedRecords = 20;
// The differences one comment names; the rest are counted.
constexpr std::size_t kNamedInComment = 3;

// A text as the round trip words it: in quotes, as it is stored, for the
// comments of the Windows-1252 sources.
std::string stored_text(std::string_view value) {
  std::string s = "\"";
  s += value;
  s += '"';
  return s;
}

// A field's value as the round trip words it: a number as it is, a text in
// quotes as it is stored.
std::string field_value(const FieldChange& c, const std::string& value) {
  return c.text ? stored_text(value) : value;
}

// A text for the terminal: in quotes, in UTF-8 with its controls as \xNN
// (terminal_text); the comments in the sources keep Windows-1252.
std::string terminal_quoted(std::string_view value) {
  std::string s = "\"";
  s += terminal_text(value);
  s += '"';
  return s;
}

// "dato1 22 → 23, dato2 0 → 1", for the records listed on the terminal.
std::string worded(const std::vector<FieldChange>& changes) {
  return worded_changes(changes, terminal_quoted);
}

// "<what> is <a> in the compiled files and <b> from these sources"
std::string compiled_and_decompiled(std::string what, const std::string& a, const std::string& b) {
  what += " is ";
  what += a;
  what += " in the compiled files and ";
  what += b;
  what += " from these sources";
  return what;
}

// The comments of the round trip, gathered row by row.
class Annotations {
 public:
  explicit Annotations(Decompiled& d) : d_(d) {}

  // On the row whose cells are nearest the cell, the narrowest of them.
  void at_cell(std::size_t cell, const std::string& what) {
    DecompiledRow* best = nullptr;
    std::int64_t best_span = std::numeric_limits<std::int64_t>::max();
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    const auto c = static_cast<std::int64_t>(cell);
    for (DecompiledSource* s : {&d_.line, &d_.train}) {
      for (DecompiledRow& r : s->rows) {
        if (r.origin.first_cell < 0) continue;
        const std::int64_t distance = c < r.origin.first_cell
                                          ? r.origin.first_cell - c
                                          : (c > r.origin.last_cell ? c - r.origin.last_cell : 0);
        const std::int64_t span = r.origin.last_cell - r.origin.first_cell;
        if (distance < best_distance || (distance == best_distance && span < best_span)) {
          best = &r;
          best_distance = distance;
          best_span = span;
        }
      }
    }
    add(best != nullptr ? best : fallback(), what);
  }

  // Each field on the first row that gives it back.
  void at_item(std::size_t item, const std::vector<FieldChange>& changes) {
    for (const FieldChange& f : changes) {
      DecompiledRow* row = nullptr;
      for (DecompiledSource* s : {&d_.line, &d_.train}) {
        for (DecompiledRow& r : s->rows) {
          if (row != nullptr || r.origin.item != item) continue;
          const auto& fields = r.origin.item_fields;
          if (fields.empty() || std::find(fields.begin(), fields.end(), f.name) != fields.end())
            row = &r;
        }
      }
      std::string what = "item " + std::to_string(item);
      what += ' ';
      what += f.name;
      add(row != nullptr ? row : fallback(),
          compiled_and_decompiled(std::move(what), field_value(f, f.a), field_value(f, f.b)));
    }
  }

  void at_metre(Long metre, const std::string& what) {
    DecompiledRow* best = nullptr;
    DecompiledRow* header = nullptr;
    for (DecompiledRow& r : d_.line.rows) {
      if (r.origin.first_metre < 0) {
        if (header == nullptr && r.text == section_headers(Source::kLine)[1]) header = &r;
        continue;
      }
      // The curve that covers the metre, else the last one before it.
      if (r.origin.first_metre <= metre) best = &r;
    }
    add(best != nullptr ? best : (header != nullptr ? header : fallback()), what);
  }

  void at_line(Source source, int line, const std::string& what) {
    DecompiledSource& s = source == Source::kLine ? d_.line : d_.train;
    if (line >= 1 && static_cast<std::size_t>(line) <= s.rows.size()) {
      add(&s.rows[static_cast<std::size_t>(line - 1)], what);
    } else {
      add(fallback(), what);
    }
  }

  // One comment per row: its own doubt, then what differs there.
  void write() {
    for (auto& [row, whats] : pending_) {
      std::string text = "doubtful";
      if (!row->doubt.empty()) {
        text += " (";
        text += english().say(row->doubt);
        text += ')';
      }
      text += ": ";
      for (std::size_t i = 0; i < whats.size() && i < kNamedInComment; ++i) {
        if (i > 0) text += "; ";
        text += whats[i];
      }
      if (whats.size() > kNamedInComment)
        text += "; and " + std::to_string(whats.size() - kNamedInComment) + " more";
      row->comments.push_back(comment_line(text));
    }
  }

 private:
  // The first row after the line source's [generale] header.
  DecompiledRow* fallback() { return &d_.line.rows.at(1); }

  void add(DecompiledRow* row, const std::string& what) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const auto& p) { return p.first == row; });
    if (it == pending_.end()) {
      pending_.push_back({row, {}});
      it = pending_.end() - 1;
    }
    it->second.push_back(what);
  }

  Decompiled& d_;
  std::vector<std::pair<DecompiledRow*, std::vector<std::string>>> pending_;
};

// Whether the track plan of the model is exactly these bytes, compared
// piece by piece as the serialiser hands them over, without holding the
// plan's bytes.
bool same_track_plan(const TrackPlan& plan, std::string_view bytes) {
  if (!plan.allocated()) return false;
  if (track_plan_size(plan) != bytes.size()) return false;
  bool same = true;
  serialize_track_plan(plan, [&](std::uint64_t position, std::string_view piece) {
    if (!same) return;
    if (position > bytes.size() || piece.size() > bytes.size() - position ||
        std::memcmp(bytes.data() + position, piece.data(), piece.size()) != 0)
      same = false;
  });
  return same;
}

std::string cell_place(std::size_t c) {
  return "cell " + std::to_string(c) + " (km " +
         kilometre_text(static_cast<double>(c) * kCellLength) + ")";
}

// A cell's record that differs, for the terminal: "cell 65 (km 3+200): dato1 22 → 23".
Message differing_cell(std::size_t c, const std::vector<FieldChange>& changes) {
  return tr("cell {1} (km {2}): {3}", c, kilometre_text(static_cast<double>(c) * kCellLength),
            worded(changes));
}

// ---- the steps ----

// The route and the item table decoded; false and *refused when a decoder
// refuses one of them.
bool decode(const CompiledBytes& compiled, CompiledScenario* original, RefusedFile* refused) {
  FormatError e;
  if (!decode_route_file(compiled.route, &original->percorso, &e)) {
    *refused = {CompiledFileKind::kRoute, e};
    return false;
  }
  if (!decode_items(compiled.items, &original->oggetti, &e)) {
    *refused = {CompiledFileKind::kItems, e};
    return false;
  }
  return true;
}

// The sources compiled into *m as `compile` compiles them, in memory, with
// what the compile recorded.
void recompile(const CompiledBytes& compiled, RouteModel* m, RoundTrip& t) {
  const std::string line = t.sources.line.text();
  const std::string train = t.sources.train.text();
  m->scenario = t.sources.scenario;
  m->treno = t.sources.treno;
  InMemorySources sources(&line, &train);
  CompileReport report;
  try {
    t.outcome = memorizza_percorso(
        *m, sources, compiled.track_plan ? TrackPlanOutput::kWrite : TrackPlanOutput::kOmit,
        &report);
  } catch (const std::exception& x) {
    // Nothing the reader meets escapes it; this is a guard all the same.
    t.outcome = {CompileOutcome::Kind::kNoCells, 0};
    t.records.push_back(tr("the compile of the sources failed: {1}", x.what()));
  }
  t.codes = report.reading.codes;
  t.pass_codes = report.pass;
}

// A record that differs: listed while there are fewer than kListedRecords,
// counted always.
void list_record(RoundTrip& t, Message text) {
  ++t.differing_records;
  if (t.records.size() < kListedRecords) t.records.push_back(std::move(text));
}

// The cells and the items that differ, field by field, listed and put on
// their rows.
void compare_records(const CompiledScenario& original, const CompiledScenario& again, RoundTrip& t,
                     Annotations& notes) {
  const std::size_t cells = std::min(original.percorso.size(), again.percorso.size());
  for (std::size_t c = 0; c < cells; ++c) {
    const std::vector<FieldChange> changes =
        record_changes(original.percorso[c], again.percorso[c]);
    if (changes.empty()) continue;
    list_record(t, differing_cell(c, changes));
    for (const FieldChange& f : changes) {
      std::string what = cell_place(c);
      what += ' ';
      what += f.name;
      notes.at_cell(
          c, compiled_and_decompiled(std::move(what), field_value(f, f.a), field_value(f, f.b)));
    }
  }
  if (original.percorso.size() != again.percorso.size()) {
    list_record(t, tr("the route has {1} cells; {2} from these sources", original.percorso.size(),
                      again.percorso.size()));
    notes.at_item(kLineItem, {{"valore_b", "the length of the route", "another length"}});
  }
  for (std::size_t i = 0; i < kItemCount; ++i) {
    const std::vector<FieldChange> changes = record_changes(original.oggetti[i], again.oggetti[i]);
    if (changes.empty()) continue;
    list_record(t, tr("item {1}: {2}", i, worded(changes)));
    notes.at_item(i, changes);
  }
}

// The track plans differ: from the metre the semantic diff found, when it
// found one.
void compare_track_plans(RoundTrip& t, Annotations& notes) {
  std::optional<double> metre;
  for (const Difference& d : t.differences)
    if (d.topic == "track_plan") metre = d.metre;
  if (!metre) {
    list_record(t, tr("track plan"));
    notes.at_metre(0, "the track plan differs");
    return;
  }
  const std::string from = std::to_string(static_cast<Long>(*metre));
  list_record(t, tr("track plan: from metre {1} on", from));
  notes.at_metre(static_cast<Long>(*metre), "the track plan differs from metre " + from + " on");
}

// The bytes of the compile of the sources against the compiled files; where
// they differ, the semantic diff and the records that differ.
void compare(const CompiledBytes& compiled, CompiledScenario& original, const RouteModel& m,
             RoundTrip& t, Annotations& notes) {
  const bool route_same = serialize_route(m.percorso) == compiled.route;
  const bool items_same = serialize_items(m.oggetti) == compiled.items;
  const bool plan_same = compiled.track_plan ? same_track_plan(m.tracciato, *compiled.track_plan)
                                             : !m.tracciato.allocated();
  t.bytes_same = route_same && items_same && plan_same;
  if (t.bytes_same) return;
  CompiledScenario again;
  again.percorso = m.percorso;
  again.oggetti = m.oggetti;
  if (compiled.track_plan) {
    original.track_plan = std::string(*compiled.track_plan);
    if (m.tracciato.allocated()) again.track_plan = serialize_track_plan(m.tracciato);
  }
  t.differences = compare_scenarios(original, again);
  compare_records(original, again, t, notes);
  if (!plan_same) compare_track_plans(t, notes);
}

// The codes of the compile of the sources, each on the row it points at.
void annotate_codes(const RoundTrip& t, Annotations& notes) {
  for (const RecordedCode& c : t.codes) {
    std::string what = "error " + std::to_string(c.code) + ": ";
    // The comments of a written source are English in every language.
    what += c.message.empty() ? error_message(c.code) : english().say(c.message);
    if (c.place) {
      notes.at_line(c.place->source, c.place->line, what);
    } else {
      notes.at_cell(0, what);
    }
  }
  for (const PassCode& c : t.pass_codes) {
    notes.at_cell(static_cast<std::size_t>(std::max<Long>(c.position, 0) / kCellLength),
                  "error " + std::to_string(c.code) + ": " + error_message(c.code));
  }
  if (t.outcome.kind == CompileOutcome::Kind::kFatal) {
    notes.at_cell(1, "error " + std::to_string(t.outcome.fatal_code) + ": " +
                         error_message(t.outcome.fatal_code));
  }
}

}  // namespace

bool round_trip(const CompiledBytes& compiled, RoundTrip* out, RefusedFile* refused) {
  CompiledScenario original;
  if (!decode(compiled, &original, refused)) return false;

  RoundTrip& t = *out;
  t = RoundTrip{};
  t.sources = decompile(original.percorso, original.oggetti, compiled.track_plan);
  // The decompiler reads the track plan through once; only a plan it could
  // not read is given to the decoder's check, for the place of the fault.
  FormatError e;
  if (compiled.track_plan && !t.sources.track_plan_read &&
      !track_plan_is_well_formed(*compiled.track_plan, &e)) {
    *refused = {CompiledFileKind::kTrackPlan, e};
    return false;
  }

  RouteModel m;
  recompile(compiled, &m, t);
  Annotations notes(t.sources);
  if (t.outcome.complete()) compare(compiled, original, m, t, notes);
  annotate_codes(t, notes);
  if (!t.same()) notes.write();
  return true;
}

}  // namespace sb
