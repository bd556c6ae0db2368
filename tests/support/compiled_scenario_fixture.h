// Compiled scenarios for the tests of the tools that read them back: the
// bytes of the three files compiled in memory from two sources (the
// built-in ones by default), and a small scenario built record by record.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "compiler/compile_step.h"
#include "compiler/compiled_files.h"
#include "compiler/memory_sources.h"
#include "compiler/route_values.h"
#include "readback/compiled_scenario.h"
#include "sources/file_names.h"
#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"
#include "support/memory_file_system.h"

namespace sb::testing {

// The bytes of a compiled scenario and its check code.
struct CompiledFiles {
  std::string route;
  std::string items;
  std::optional<std::string> track_plan;
  Long code = 0;
};

// The two sources compiled as `compile` compiles them; the compile must end.
inline CompiledFiles compile(const std::string& line, const std::string& train,
                             const std::string& scenario = kBuiltinScenario,
                             const std::string& treno = kBuiltinTrain, bool track_plan = true) {
  RouteModel m;
  m.scenario = scenario;
  m.treno = treno;
  InMemorySources sources(&line, &train);
  const CompileOutcome o =
      memorizza_percorso(m, sources, track_plan ? TrackPlanOutput::kWrite : TrackPlanOutput::kOmit);
  EXPECT_TRUE(o.complete());
  CompiledFiles c;
  c.route = serialize_route(m.percorso);
  c.items = serialize_items(m.oggetti);
  if (track_plan) c.track_plan = serialize_track_plan(m.tracciato);
  c.code = m.codice_errore;
  return c;
}

// The built-in scenario, compiled.
inline CompiledFiles builtin() {
  return compile(document_text(dati_linea()), document_text(dati_treno()));
}

// The built-in sources compiled as scenario X, train 2207, into out/ of a
// file system in memory: out/X_2207.dat, out/X_2207.sim, out/X_linea.dat.
inline void put_compiled_x2207(MemoryFileSystem& f) {
  static const CompiledFiles compiled =
      compile(document_text(dati_linea()), document_text(dati_treno()), "X", "2207");
  f.files["out/X_2207.dat"] = compiled.route;
  f.files["out/X_2207.sim"] = compiled.items;
  f.files["out/X_linea.dat"] = *compiled.track_plan;
}

// 200 cells at 95 km/h, a station at 1+000, a signal at 3+000, a sign naming
// item 80, a small track plan, check codes set.
inline CompiledScenario small_compiled_scenario() {
  CompiledScenario s;
  s.percorso.resize(200);
  for (cella& c : s.percorso) {
    c.velocita = 19;
    c.pendenza = 100;
    c.aderenza = 85;
  }
  s.percorso[1].dato1 = 5121;
  s.percorso[1].dato2 = 2401;
  s.percorso[61].genere = kSignal;
  s.percorso[61].dato1 = 22;
  s.percorso[100].genere = kSign;
  s.percorso[100].dato1 = 80;
  s.oggetti[1] = {7, 800, 1200, 1000, 0, "CASCINE ROSSE", 0, 0, 0, 0, 0, 0, 0, 0, 0, 27300};
  s.oggetti[80].testo = "(Galleria)";
  s.oggetti[84].valore_b = 3000;
  s.oggetti[85].valore_d = 33306;
  TrackPlan t;
  t.allocate(5);
  t.set_integer(0, 0, 0);
  t.set_integer(1, 0, 1);
  t.add_straight(2, 5);
  s.track_plan = serialize_track_plan(t);
  return s;
}

}  // namespace sb::testing
