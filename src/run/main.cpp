// scenario-builder: with no arguments, the one-shot run of the built-in
// scenario; with a subcommand, the authors' tools.
#include <exception>
#include <iostream>

#include "cli/commands.h"
#include "platform/file_system.h"
#include "platform/locale_settings.h"
#include "platform/platform_posix.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  sb::PosixPlatform platform;
  sb::DiskFileSystem files;
  try {
    if (argc <= 1) return sb::run_sequence(platform, files);
    // The language the user's locale asks for; --lang chooses another.
    const sb::Language language =
        sb::Language::named(sb::chosen_language(sb::read_locale_settings()))
            .value_or(sb::Language());
    sb::Environment env{files, std::cout, std::cerr, language};
    return sb::run_tool(argc, argv, env);
  } catch (const std::exception& e) {
    platform.report_failure(e.what());
  }
}
