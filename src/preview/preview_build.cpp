/*
 * Compiles the two preview sources in memory and packs the result for the page. The analysis gives
 * the diagnostics JSON, with source rows and translations, and the row metres. When the sources
 * compile it also gives a scenario, read back from its serialized form. PreviewBuilder keeps the
 * last track plan's bytes, decoded points, note and outline JSON, so a build whose plan serializes
 * to the same bytes skips decoding it. When no scenario can be made, the reason is given in
 * English and in each other language.
 */
#include "preview/preview_build.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "compiler/compiled_files.h"
#include "compiler/route_values.h"
#include "diagnostics/analysis.h"
#include "diagnostics/diagnostic_json.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

using json = nlohmann::json;

// The diagnostics, each with its row of the source, its kilometre and its
// message in the other languages.
std::string diagnostics_json(const Analysis& a, const PreviewSources& s,
                             const std::vector<Language>& languages) {
  // An absent source gives empty rows, so its diagnostics get an empty row string.
  const SourceLines line_rows(s.line_text ? std::string_view(*s.line_text) : std::string_view());
  const SourceLines train_rows(s.train_text ? std::string_view(*s.train_text) : std::string_view());
  json all = json::array();
  for (const Diagnostic& d : a.diagnostics) {
    json j = diagnostic_json(d);
    // A diagnostic whose file equals train_file reads the train rows, and any other reads the line
    // rows.
    const SourceLines& rows = d.file == s.train_file ? train_rows : line_rows;
    // A line of 0 means the diagnostic has no line, so it gets no row. The sources are
    // Windows-1252 and are converted for the JSON.
    j["row"] = d.line > 0 ? utf8_from_cp1252(rows.line(d.line)) : std::string();
    j["kilometre"] = d.position ? json(kilometre_text(*d.position)) : json(nullptr);
    json translations = json::object();
    for (const Language& l : languages)
      translations[page_language_tag(l)] = translated_message(d, l);
    j["translations"] = std::move(translations);
    all.push_back(std::move(j));
  }
  // error_handler_t::replace substitutes invalid UTF-8 rather than throwing during dump.
  return all.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What the compiled files would hold, read back as `view` reads them, so
// that the preview shows the files and not the model they come from; the
// track plan only when `plan_bytes` is given.
std::shared_ptr<ViewData> scenario_of(const RouteModel& m, const std::string& source,
                                      const std::string* plan_bytes) {
  auto d = std::make_shared<ViewData>();
  FormatError e;
  // The model goes through serialization and back. A failure returns null, which build turns into
  // kUnreadable.
  if (!decode_route(serialize_route(m.percorso), &d->percorso, &e)) return nullptr;
  if (!decode_items(serialize_items(m.oggetti), &d->oggetti, &e)) return nullptr;
  d->source = source;
  if (plan_bytes == nullptr) return d;
  std::vector<TrackValue> x;
  std::vector<TrackValue> y;
  // A plan that fails to decode does not drop the scenario; it keeps a note saying why there is no
  // plan.
  if (decode_track_plan(*plan_bytes, &x, &y, &e)) {
    d->plan_x = std::move(x);
    d->plan_y = std::move(y);
  } else {
    d->plan_note = "No track plan: " + e.reason;
  }
  return d;
}

// The metre of each row that stored an element or began a running value.
std::array<std::map<int, Long>, 2> row_metres_of(const ReaderReport& r) {
  std::array<std::map<int, Long>, 2> rows;
  const auto file = [](Source s) { return s == Source::kLine ? 0 : 1; };
  // Elements assign, so the last element on a row wins.
  for (const PlacedElement& e : r.elements) rows[file(e.place.source)][e.place.line] = e.position;
  // Runs use emplace, so they never replace an element's metre on the same row. A run starting at
  // cell 3 gives a metre of 3 * kCellLength.
  for (const StoredRun& run : r.runs)
    rows[file(run.place.source)].emplace(run.place.line, run.first * kCellLength);
  return rows;
}

// Only the first error counts, and warnings are skipped. The result reads "file:line: message", or
// "file: message" when the line is 0.
std::string first_error(const std::vector<Diagnostic>& diagnostics, const Language& language) {
  for (const Diagnostic& d : diagnostics) {
    if (!d.is_error) continue;
    std::string where = d.file;
    if (d.line > 0) {
      where += ':';
      where += std::to_string(d.line);
    }
    where += ": ";
    where += translated_message(d, language);
    return where;
  }
  return {};
}

// Why a build has no scenario.
enum class Problem { kNone, kSourceMissing, kErrors, kUnreadable };

std::string problem_text(Problem p, const Analysis& a, const PreviewSources& s,
                         const Language& language) {
  switch (p) {
    case Problem::kNone:
      return {};
    case Problem::kSourceMissing:
      // If the line text exists, the missing source must be the train's, so the train file is
      // named. Otherwise the line file is named.
      return language.say(tr("{1} is missing", s.line_text ? s.train_file : s.line_file));
    case Problem::kErrors: {
      const std::string summary = diagnostics_summary(a.diagnostics, language);
      const std::string first = first_error(a.diagnostics, language);
      // An incomplete outcome or a missing model can happen without any error diagnostic. In that
      // case only the summary is shown.
      return language.say(first.empty()
                              ? tr("the sources do not compile ({1})", summary)
                              : tr("the sources do not compile ({1}): {2}", summary, first));
    }
    case Problem::kUnreadable:
      return language.say(tr("the compiled files could not be read back"));
  }
  return {};
}

}  // namespace

PreviewBuild build_preview(const PreviewSources& s) {
  return PreviewBuilder().build(s);
}

PreviewBuilder::PreviewBuilder() {
  for (std::string_view code : Language::codes()) {
    // English is left out because it is always reported in `problem` and "message".
    if (code != english().code()) languages_.push_back(*Language::named(code));
  }
}

PreviewBuild PreviewBuilder::build(const PreviewSources& s) {
  const auto start = std::chrono::steady_clock::now();
  PreviewBuild b;
  const ScenarioSources sources{s.scenario,
                                s.treno,
                                s.line_file,
                                s.train_file,
                                s.line_text ? &*s.line_text : nullptr,
                                s.train_text ? &*s.train_text : nullptr};
  const Analysis a = analyse(sources, TrackPlanOutput::kWrite, WarningOptions{});
  b.diagnostics_json = diagnostics_json(a, s, languages_);
  b.summary = diagnostics_summary(a.diagnostics);
  b.row_metres = row_metres_of(a.report.reading);
  Problem problem = Problem::kNone;
  // A missing source is checked first, so it is reported even when the analysis has errors too.
  if (!s.line_text || !s.train_text) {
    problem = Problem::kSourceMissing;
  } else if (has_errors(a.diagnostics) || !a.outcome.complete() || !a.model) {
    problem = Problem::kErrors;
  } else {
    std::string plan = serialize_track_plan(a.model->tracciato);
    // known_ stops the first build from matching the empty initial plan_bytes_ against an empty
    // plan.
    const bool same_plan = known_ && plan == plan_bytes_;
    // Passing null skips decoding the plan. The cached points are copied in below.
    std::shared_ptr<ViewData> d = scenario_of(*a.model, s.train_file, same_plan ? nullptr : &plan);
    // The cache changes only when the read-back succeeds with a fresh plan. A failed read-back
    // leaves the previous plan in place.
    if (d && !same_plan) {
      plan_bytes_ = std::move(plan);
      plan_x_ = d->plan_x;
      plan_y_ = d->plan_y;
      plan_note_ = d->plan_note;
      plan_json_ = view_plan_json(*d);
      known_ = true;
    } else if (d) {
      d->plan_x = plan_x_;
      d->plan_y = plan_y_;
      d->plan_note = plan_note_;
    }
    if (d) {
      b.scenario_json = std::make_shared<const std::string>(view_json(*d, plan_json_));
      b.scenario = std::move(d);
    } else {
      problem = Problem::kUnreadable;
    }
  }
  // The English text is always set, and it is empty for kNone. Translations are made only when
  // there is a problem.
  b.problem = problem_text(problem, a, s, english());
  if (problem != Problem::kNone) {
    for (const Language& l : languages_)
      b.problem_translations[page_language_tag(l)] = problem_text(problem, a, s, l);
  }
  b.compile_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return b;
}

}  // namespace sb
