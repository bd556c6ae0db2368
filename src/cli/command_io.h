// What the subcommands share at the edge: a file read or written with its
// failure reported, a path in a directory, and the refusals that several of
// them make, each worded once. Every message goes to env.err after the
// subcommand's `prefix` ("scenario-builder dump: ").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readback/compiled_file.h"
#include "readback/compiled_scenario.h"
#include "support/environment.h"

namespace sb {

// The file `name` in `directory`.
std::string path_in(const std::string& directory, const std::string& name);

// The bytes of a file; nothing after "cannot read PATH: REASON" when it
// cannot be read.
std::optional<std::string> read_or_report(const std::string& path, Environment& env,
                                          std::string_view prefix);

// Writes `bytes` to the file `output`, or to env.out when it is "-"; false
// after "cannot write PATH: REASON" when the file cannot be written.
bool write_output(const std::string& output, const std::string& bytes, Environment& env,
                  std::string_view prefix);

// "FILE: not a valid route file: record R, byte offset O: REASON" for a
// compiled file whose decoder refused its bytes.
void report_refusal(const std::string& path, CompiledFileKind kind, const FormatError& error,
                    Environment& env, std::string_view prefix);

// A file whose name does not say what it is: "FILE: not the name of WHAT",
// then the rule of the names and the subcommand's usage, each on a line of
// its own.
void refuse_file_name(const std::string& file, const Message& what, const Message& rule,
                      std::string_view usage, Environment& env, std::string_view prefix);

// The exit status of a compiled scenario that could not be read, the same
// for every command: 2 when the path given names no scenario, 4 when a file
// cannot be read or is refused as damaged.
int exit_status_of(const ScenarioReadFailure& failure);

}  // namespace sb
