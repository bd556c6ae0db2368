/*
 * Performs the one-shot run of the built-in scenario: behind the waiting window it writes the
 * built-in line and train sources and three crew documents next to the executable, compiles the
 * sources it has just written, and then either writes the compiled files or reports why none was
 * written.
 */
#include "run/run_sequence.h"

#include <string>

#include "cli/compiled_output.h"
#include "compiler/compile_step.h"
#include "compiler/error_codes.h"
#include "documents/route_notes.h"
#include "documents/slowdown_form.h"
#include "documents/train_card.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "run/disk_sources.h"
#include "run/errore.h"
#include "sources/file_names.h"
#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"

namespace sb {

namespace {

void sequence(Platform& platform, FileSystem& files) {
  // The model's cells and track plan runs live on the heap; the model itself
  // is small.
  RouteModel m;
  m.scenario = kBuiltinScenario;
  m.treno = kBuiltinTrain;
  const FileNames names{m.scenario, m.treno};
  platform.show_waiting_window();
  const std::string directory = platform.executable_directory();
  auto path_of = [&](const std::string& name) { return platform.join(directory, name); };

  // The sources must be on disk before the compile, since DiskSources reads them back from these
  // same paths.
  scrivi_righe(dati_linea(), path_of(names.line_source()), files);
  scrivi_righe(dati_treno(), path_of(names.train_source()), files);
  scrivi_righe(dati_note(), path_of(names.notes()), files);
  scrivi_righe(dati_rallentamenti(), path_of(names.slowdown_form()), files);
  scrivi_righe(dati_scheda(), path_of(names.train_card()), files);

  DiskSources sources(files, path_of(names.line_source()), path_of(names.train_source()));
  const CompileOutcome outcome = memorizza_percorso(m, sources, TrackPlanOutput::kWrite);
  switch (outcome.kind) {
    case CompileOutcome::Kind::kComplete:
      write_compiled_files(m, names, path_of, files);
      return;
    case CompileOutcome::Kind::kFatal:
      errore(platform, std::to_string(outcome.fatal_code));
    case CompileOutcome::Kind::kNoCells:
      // A line with no cells is reported with the error code and message that the compile left on
      // the model.
      platform.report_failure(
          path_of(names.line_source()) + ": error " + std::to_string(m.codice_errore) + ", " +
          error_message(m.codice_errore) + ": the line has no cells, no compiled file was written");
  }
}

}  // namespace

// Only a FileError is caught here, so that the waiting window is still closed after it; any other
// exception passes to main's handler. The status is kOk either way, failures being shown through
// report_failure.
int run_sequence(Platform& platform, FileSystem& files) {
  try {
    sequence(platform, files);
  } catch (const FileError& e) {
    platform.report_failure(e.what());
  }
  platform.close_waiting_window();
  return exit_status::kOk;
}

}  // namespace sb
