// The one-shot run against the files of the last release, byte for byte.
//
// Every file the run leaves is pinned by its SHA-256 in golden/builtin/
// sha256.txt. A hash says only that something changed, so the two compiled
// files small enough to read are also kept as the tables `dump` prints: the
// item table, and the route cells that change. How a difference is shown, and
// how the golden files are rewritten when a change is intended: see
// support/golden_files.h.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiled_files.h"
#include "compiler/route_model.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "run/run_sequence.h"
#include "sources/file_names.h"
#include "support/golden_files.h"
#include "views/dump.h"

namespace sb {
namespace {

using testing::GoldenFolder;

const GoldenFolder kGolden("builtin");
constexpr char kItemDump[] = "item_table.txt";
constexpr char kRouteDump[] = "route_changes.txt";

const FileNames& builtin_names() {
  static const FileNames names{kBuiltinScenario, kBuiltinTrain};
  return names;
}

// ---- The run, in memory ----

// Nothing of the run may go wrong here: any report ends the test with its text.
class QuietPlatform : public Platform {
 public:
  static constexpr char kDirectory[] = "/sim";

  std::string executable_directory() override { return kDirectory; }
  std::string join(const std::string& directory, const std::string& name) override {
    return directory + "/" + name;
  }
  void show_waiting_window() override {}
  void close_waiting_window() override {}
  void show_message(const std::string& text) override {
    throw std::runtime_error("the run showed a message: " + text);
  }
  [[noreturn]] void end_program(int status) override {
    throw std::runtime_error("the run ended the program with status " + std::to_string(status));
  }
  [[noreturn]] void report_failure(const std::string& message) override {
    throw std::runtime_error("the run reported a failure: " + message);
  }
};

class FilesInMemory : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  bool exists(const std::string& path) override { return files.count(path) != 0; }
  std::string read(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) throw FileError(path, "read", "No such file or directory");
    return it->second;
  }
  void write(const std::string& path, const std::string& bytes) override { files[path] = bytes; }
  void remove(const std::string& path) override {
    if (files.erase(path) == 0) throw FileError(path, "delete", "No such file or directory");
  }
  void create_directories(const std::string&) override {}
};

// The files the one-shot run leaves, by name. The run is made once per
// process and shared by the tests below.
const std::map<std::string, std::string>& run_output() {
  static const std::map<std::string, std::string> output = [] {
    QuietPlatform platform;
    FilesInMemory files;
    const int status = run_sequence(platform, files);
    if (status != 0) throw std::runtime_error("the run returned " + std::to_string(status));
    const std::string prefix = platform.join(QuietPlatform::kDirectory, "");
    std::map<std::string, std::string> by_name;
    for (auto& [path, bytes] : files.files) {
      if (path.rfind(prefix, 0) != 0) throw std::runtime_error("the run wrote " + path);
      by_name.emplace(path.substr(prefix.size()), std::move(bytes));
    }
    return by_name;
  }();
  return output;
}

const std::string& output_file(const std::string& name) {
  const auto& output = run_output();
  const auto it = output.find(name);
  if (it == output.end()) throw std::runtime_error("the run left no " + name);
  return it->second;
}

// Where to look when a file's hash differs.
std::string where_to_look(const std::string& name) {
  const FileNames& names = builtin_names();
  if (name == names.item_file()) {
    return std::string("its table is pinned in ") + kItemDump + " (GoldenRun.ItemTable)";
  }
  if (name == names.route_file()) {
    std::vector<cella> percorso;
    FormatError err;
    const std::string cells = decode_route(output_file(name), &percorso, &err)
                                  ? std::to_string(percorso.size()) + " cells now"
                                  : "not a valid route file now";
    return std::string("its cells that change are pinned in ") + kRouteDump +
           " (GoldenRun.RouteChanges); if those match, the number of cells changed (" + cells + ")";
  }
  if (name == names.track_plan_file()) {
    return "no golden dump: compare `scenario-builder dump " + name +
           "` of the last release and of this build";
  }
  return "a text document: compare it with the one the last release writes";
}

TEST(GoldenRun, EveryFileHasThePinnedSha256) {
  kGolden.check_hashes(run_output(), where_to_look);
}

TEST(GoldenRun, ItemTable) {
  std::array<oggetto, kItemCount> oggetti{};
  FormatError err;
  const std::string& name = builtin_names().item_file();
  ASSERT_TRUE(decode_items(output_file(name), &oggetti, &err))
      << refusal_message(name, CompiledFileKind::kItems, err);
  kGolden.check_text(kItemDump, "the item table of this run's " + name, item_table(oggetti));
}

TEST(GoldenRun, RouteChanges) {
  std::vector<cella> percorso;
  FormatError err;
  const std::string& name = builtin_names().route_file();
  ASSERT_TRUE(decode_route(output_file(name), &percorso, &err))
      << refusal_message(name, CompiledFileKind::kRoute, err);
  kGolden.check_text(kRouteDump, "the route cells that change in this run's " + name,
                     route_changes_table(percorso));
}
}  // namespace
}  // namespace sb
