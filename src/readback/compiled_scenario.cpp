#include "readback/compiled_scenario.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>

#include "compiler/compiled_files.h"
#include "platform/file_system.h"
#include "readback/compiled_file.h"
#include "support/environment.h"

namespace sb {

namespace {

std::string read_or_throw(const std::string& path, Environment& env, std::string_view prefix) {
  try {
    return env.files.read(path);
  } catch (const FileError& e) {
    env.err << prefix << env.language.say(tr("cannot read {1}: {2}", e.path(), e.reason_text()))
            << "\n";
    throw ScenarioReadFailure{ScenarioReadFailure::Cause::kUnreadable};
  }
}

[[noreturn]] void refuse(const std::string& path, CompiledFileKind kind, const FormatError& e,
                         Environment& env, std::string_view prefix) {
  env.err << prefix << env.language.say(refusal_text(path, kind, e)) << "\n";
  throw ScenarioReadFailure{ScenarioReadFailure::Cause::kRefused};
}

}  // namespace

std::string route_file_of(const std::string& given, Environment& env, std::string_view prefix) {
  // A route file's name that is not a folder is the route file, there or
  // not: one that is missing is a file that cannot be read.
  if (companion_files(given) && (env.files.exists(given) || !env.files.is_directory(given)))
    return given;
  std::string folder = given;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> routes;
  for (const std::string& name : env.files.list_files(folder)) {
    if (compiled_file_kind(name) == CompiledFileKind::kRoute) routes.push_back(name);
  }
  if (routes.size() == 1) return folder + "/" + routes[0];
  if (routes.empty()) {
    env.err << prefix
            << env.language.say(
                   tr("{1}: neither a route file (ID_NUM.dat) nor a folder that holds one", given))
            << "\n";
  } else {
    std::string names;
    for (std::size_t i = 0; i < routes.size(); ++i) {
      if (i > 0) names += ", ";
      names += routes[i];
    }
    env.err << prefix
            << env.language.say(
                   tr("{1}: the folder holds {2} route files; name the one to read ({3})", given,
                      routes.size(), names))
            << "\n";
  }
  throw ScenarioReadFailure{ScenarioReadFailure::Cause::kNotFound};
}

namespace {

// The route and the item file of a scenario; *track_plan_file is the track
// plan's path when it stands beside them, else empty.
CompiledScenario read_records(const std::string& route_file, Environment& env,
                              std::string_view prefix, std::string* track_plan_file) {
  const std::optional<CompanionFiles> companions = companion_files(route_file);
  if (!companions) {
    env.err << prefix
            << env.language.say(tr("{1}: not the name of a route file (ID_NUM.dat)", route_file))
            << "\n";
    throw ScenarioReadFailure{ScenarioReadFailure::Cause::kNotFound};
  }
  CompiledScenario s;
  FormatError e;
  if (!decode_route_file(read_or_throw(route_file, env, prefix), &s.percorso, &e)) {
    refuse(route_file, CompiledFileKind::kRoute, e, env, prefix);
  }
  const std::string items = read_or_throw(companions->item_file, env, prefix);
  if (!refuse_if_empty(items, &e) || !decode_items(items, &s.oggetti, &e)) {
    refuse(companions->item_file, CompiledFileKind::kItems, e, env, prefix);
  }
  track_plan_file->clear();
  if (env.files.exists(companions->track_plan_file)) *track_plan_file = companions->track_plan_file;
  return s;
}

// A track plan read whole and checked here, so that a damaged file is named
// whatever the tool makes of it.
std::string read_track_plan(const std::string& path, Environment& env, std::string_view prefix) {
  std::string bytes = read_or_throw(path, env, prefix);
  FormatError e;
  if (!refuse_if_empty(bytes, &e) || !track_plan_is_well_formed(bytes, &e)) {
    refuse(path, CompiledFileKind::kTrackPlan, e, env, prefix);
  }
  return bytes;
}

// Whether two track plan files hold the same bytes, read side by side in
// pieces of 1 MiB. The first one's shape is walked on the way; when it is
// damaged or empty it is read whole to be named and refused.
bool same_track_plans(const std::string& a, const std::string& b, Environment& env,
                      std::string_view prefix) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string piece_a(kPiece, '\0');
  std::string piece_b(kPiece, '\0');
  TrackPlanShape shape;
  std::uint64_t total = 0;
  try {
    const std::unique_ptr<PieceReader> ra = env.files.read_pieces(a);
    const std::unique_ptr<PieceReader> rb = env.files.read_pieces(b);
    for (;;) {
      const std::size_t na = ra->read(piece_a.data(), kPiece);
      const std::size_t nb = rb->read(piece_b.data(), kPiece);
      if (na != nb || std::memcmp(piece_a.data(), piece_b.data(), na) != 0) return false;
      total += na;
      if (!shape.walk(std::string_view(piece_a.data(), na))) break;
      if (na < kPiece) break;
    }
  } catch (const FileError& e) {
    env.err << prefix << env.language.say(tr("cannot read {1}: {2}", e.path(), e.reason_text()))
            << "\n";
    throw ScenarioReadFailure{ScenarioReadFailure::Cause::kUnreadable};
  }
  // An empty plan is refused by name as a damaged one is.
  if (total == 0 || !shape.complete()) {
    read_track_plan(a, env, prefix);
    return false;
  }
  return true;
}

}  // namespace

CompiledScenario read_compiled_scenario(const std::string& route_file, Environment& env,
                                        std::string_view prefix) {
  std::string track_plan_file;
  CompiledScenario s = read_records(route_file, env, prefix, &track_plan_file);
  if (!track_plan_file.empty()) s.track_plan = read_track_plan(track_plan_file, env, prefix);
  return s;
}

std::pair<CompiledScenario, CompiledScenario> read_compiled_pair(const std::string& route_a,
                                                                 const std::string& route_b,
                                                                 Environment& env,
                                                                 std::string_view prefix) {
  std::string plan_a;
  std::string plan_b;
  std::pair<CompiledScenario, CompiledScenario> p{read_records(route_a, env, prefix, &plan_a),
                                                  read_records(route_b, env, prefix, &plan_b)};
  if (!plan_a.empty() && !plan_b.empty() && same_track_plans(plan_a, plan_b, env, prefix)) {
    return p;
  }
  if (!plan_a.empty()) p.first.track_plan = read_track_plan(plan_a, env, prefix);
  if (!plan_b.empty()) p.second.track_plan = read_track_plan(plan_b, env, prefix);
  return p;
}

}  // namespace sb
