// The naming rule of every file of a scenario, both ways: the names formed
// from the scenario identifier and the train number, and the identifier, the
// number and the kind of file read back from a name.
//
//   ID_linea.txt   line source        ID_NUM-.txt              train source
//   ID_linea.dat   track plan         ID_NUM.sim               item file
//   ID_NUM.dat     route file         ID_NUM-note.txt          notes source
//                                     ID_NUM_note.txt, ID_NUM_rallentamenti.txt,
//                                     ID_NUM_scheda_treno.txt  crew documents
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sb {

// The identity of the built-in scenario.
inline constexpr char kBuiltinScenario[] = "BORGOLUCE";
inline constexpr char kBuiltinTrain[] = "5127";

// The ends of the crew documents' names, after ID_NUM: notes, slowdown
// form, train card.
inline constexpr std::string_view kCrewDocumentSuffixes[] = {"_note.txt", "_rallentamenti.txt",
                                                             "_scheda_treno.txt"};

struct FileNames {
  std::string scenario;
  std::string treno;

  std::string line_source() const { return scenario + "_linea.txt"; }
  std::string train_source() const { return scenario + "_" + treno + "-.txt"; }
  // The author's text of the route notes, from which the notes document is made.
  std::string notes_source() const { return scenario + "_" + treno + "-note.txt"; }
  std::string notes() const { return document(0); }
  std::string slowdown_form() const { return document(1); }
  std::string train_card() const { return document(2); }
  std::string track_plan_file() const { return scenario + "_linea.dat"; }
  std::string item_file() const { return scenario + "_" + treno + ".sim"; }
  std::string route_file() const { return scenario + "_" + treno + ".dat"; }

 private:
  std::string document(std::size_t i) const {
    return scenario + "_" + treno + std::string(kCrewDocumentSuffixes[i]);
  }
};

// ID from a path ending in "ID_linea.txt"; empty for any other name.
std::optional<std::string> scenario_from_line_source(std::string_view path);
// NUM from a path ending in "ID_NUM-.txt"; empty for any other name.
std::optional<std::string> train_from_train_source(std::string_view path);

enum class CompiledFileKind { kRoute, kItems, kTrackPlan };

// The kind of compiled file that a path names: ID_linea.dat is a track plan,
// *.sim an item file, any other *.dat a route file. Only the last component
// of the path counts, and the suffixes match in any letter case (the files
// come from Windows too). Empty for any other name.
std::optional<CompiledFileKind> compiled_file_kind(std::string_view path);

// Every file of a scenario: its two sources and its notes source, its three
// compiled files and its crew documents.
enum class ScenarioFileKind {
  kLineSource,
  kTrainSource,
  kNotesSource,
  kTrackPlan,
  kItems,
  kRoute,
  kCrewDocument,
};

// The kind of scenario file that a path names, by the rule above. Only the
// last component counts and the suffixes match in any letter case, so that
// a name that Windows takes for a scenario's file is taken for one here.
// Empty for any other name.
std::optional<ScenarioFileKind> scenario_file_kind(std::string_view path);

// The files that go with a route file DIR/ID_NUM.dat: DIR/ID_NUM.sim and
// DIR/ID_linea.dat, ID being everything before the last "_". Empty when the
// name is not that of a route file.
struct CompanionFiles {
  std::string item_file;
  std::string track_plan_file;
};
std::optional<CompanionFiles> companion_files(std::string_view route_path);

}  // namespace sb
