/*
 * Turns file reads, writes and refusals into results the subcommands can test (nullopt or false):
 * each failure becomes one translated line on env.err after the caller's prefix.
 */
#include "cli/command_io.h"

#include <filesystem>
#include <ostream>

#include "platform/exit_status.h"
#include "platform/file_system.h"

namespace sb {

std::string path_in(const std::string& directory, const std::string& name) {
  // std::filesystem's "/" drops the directory when `name` is absolute: path_in("out", "/tmp/x")
  // gives "/tmp/x", while path_in("out", "x") gives "out/x" on POSIX.
  return (std::filesystem::path(directory) / name).string();
}

std::optional<std::string> read_or_report(const std::string& path, Environment& env,
                                          std::string_view prefix) {
  try {
    return env.files.read(path);
  } catch (const FileError& e) {
    env.err << prefix << env.language.say(tr("cannot read {1}: {2}", e.path(), e.reason_text()))
            << "\n";
    return std::nullopt;
  }
}

bool write_output(const std::string& output, const std::string& bytes, Environment& env,
                  std::string_view prefix) {
  // "-" sends the bytes to env.out without touching the file system, flushed before returning.
  if (output == "-") {
    env.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    env.out.flush();
    return true;
  }
  try {
    env.files.write(output, bytes);
  } catch (const FileError& e) {
    env.err << prefix << env.language.say(tr("cannot write {1}: {2}", e.path(), e.reason_text()))
            << "\n";
    return false;
  }
  return true;
}

void report_refusal(const std::string& path, CompiledFileKind kind, const FormatError& error,
                    Environment& env, std::string_view prefix) {
  env.err << prefix << env.language.say(refusal_text(path, kind, error)) << "\n";
}

void refuse_file_name(const std::string& file, const Message& what, const Message& rule,
                      std::string_view usage, Environment& env, std::string_view prefix) {
  env.err << prefix << env.language.say(tr("{1}: not the name of {2}", file, what)) << "\n"
          << env.language.say(rule) << "\n"
          << env.language.say(tr("Usage: {1}", usage)) << "\n";
}

int exit_status_of(const ScenarioReadFailure& failure) {
  // Unreadable and refused both break to the shared kFileFailure below, as does any cause this
  // switch does not list.
  switch (failure.cause) {
    case ScenarioReadFailure::Cause::kNotFound:
      return exit_status::kUsage;
    case ScenarioReadFailure::Cause::kUnreadable:
    case ScenarioReadFailure::Cause::kRefused:
      break;
  }
  return exit_status::kFileFailure;
}

}  // namespace sb
