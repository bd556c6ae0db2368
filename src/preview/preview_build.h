// One compile of a scenario's two sources for the live preview, in memory:
// the scenario as the viewer's page reads it when the sources compile, and
// every error and warning of the check placed at its kilometre, with its
// file, line and source row.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/view.h"

namespace sb {

// The sources as they stand: on disk for `serve`, in the editor's buffers
// for the language server. A source that does not exist is nullopt.
struct PreviewSources {
  std::string scenario;  // the identifier (ID of ID_linea.txt)
  std::string treno;     // the train number
  std::string line_file;
  std::string train_file;
  std::optional<std::string> line_text;  // Windows-1252
  std::optional<std::string> train_text;
};

struct PreviewBuild {
  // The scenario the compiled files would hold; null when the sources do not
  // compile (an error, or a source missing).
  std::shared_ptr<const ViewData> scenario;
  // The scenario as the page reads it (view_json), made with the build.
  std::shared_ptr<const std::string> scenario_json;
  // The check's diagnostics as a JSON array: each one's severity, code or
  // warning name, file, line, column, message, the source row (UTF-8), and
  // its place along the line (metres and "12+350") when it has one.
  std::string diagnostics_json;
  // Where each row that placed something along the line put it: by file
  // (0 the line source, 1 the train source), the row's line and its metre.
  std::array<std::map<int, Long>, 2> row_metres;
  std::string summary;  // "2 errors, 1 warning"
  std::string problem;  // why there is no scenario; empty when there is one
  // The problem in each other language a page may speak, by the page's
  // language tag (page_language_tag); each diagnostic of diagnostics_json
  // carries its message so too, under "translations". The English stays
  // in `problem` and "message", for scripts.
  std::map<std::string, std::string> problem_translations;
  double compile_ms = 0;
  // When the change was noticed and when the build was done, in
  // milliseconds of the system clock since 1970, as a page's Date.now()
  // reads them: the benchmark splits the time from a save to the redraw by
  // them.
  double noticed_at = 0;
  double built_at = 0;
};

PreviewBuild build_preview(const PreviewSources& sources);

// Builds one after another, keeping the track plan of the last: when a
// build's plan has the same bytes (an edit of the train source, or of a row
// that does not shape the line), its decoded points and its outline for the
// page are taken again rather than made again.
class PreviewBuilder {
 public:
  // Each language the program speaks but English, read from its catalogue
  // once.
  PreviewBuilder();
  PreviewBuild build(const PreviewSources& sources);

 private:
  std::vector<Language> languages_;
  std::string plan_bytes_;
  std::optional<std::vector<TrackValue>> plan_x_;
  std::optional<std::vector<TrackValue>> plan_y_;
  std::string plan_note_;
  std::string plan_json_;
  bool known_ = false;
};

}  // namespace sb
