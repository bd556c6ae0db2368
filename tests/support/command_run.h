// The program's command line as the tests run it: `scenario-builder
// ARGUMENTS...` through run_tool on a file system in memory, and the names
// its help texts list.
#pragma once

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/memory_file_system.h"

namespace sb::testing {

// One file system in memory and the two streams, for as many runs as a test
// makes; the output of the runs accumulates.
struct CommandRun {
  MemoryFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  Environment env{files, out, err};

  CommandRun() = default;
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  // Runs `scenario-builder ARGUMENTS...`; returns the exit status.
  int run(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "scenario-builder");
    return run_tool(static_cast<int>(arguments.size()), arguments.data(), env);
  }
};

// What one run on an empty file system printed, and its exit status.
struct Output {
  int status;
  std::string out;
  std::string err;
};

inline Output run_alone(std::vector<const char*> arguments) {
  CommandRun c;
  const int status = c.run(std::move(arguments));
  return {status, c.out.str(), c.err.str()};
}

// The lines of a help text under a heading ("Options:", "Subcommands:"), up
// to the next blank line.
inline std::vector<std::string> help_section(const std::string& help, const std::string& heading) {
  std::vector<std::string> lines;
  std::istringstream in(help);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == heading) {
      inside = true;
    } else if (inside && line.find_first_not_of(' ') == std::string::npos) {
      inside = false;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The subcommands that `scenario-builder --help` lists.
inline std::vector<std::string> subcommand_names() {
  std::vector<std::string> names;
  for (const std::string& line : help_section(run_alone({"--help"}).out, "Subcommands:")) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}

// The option names of a help text: "-o,--output TEXT=. ..." gives -o and --output.
inline std::vector<std::string> option_names(const std::string& help) {
  std::vector<std::string> names;
  const std::regex name("^\\s+(-[^ ]+)");
  for (const std::string& line : help_section(help, "Options:")) {
    std::smatch m;
    if (!std::regex_search(line, m, name)) continue;
    std::istringstream items(m[1].str());
    std::string item;
    while (std::getline(items, item, ',')) names.push_back(item);
  }
  return names;
}

// The words of a text that are plain English, outside what stays English in
// every language: `quoted` pieces, {sets of choices}, option names (after a
// dash) and the names given (subcommands, positionals, language codes).
inline std::vector<std::string> plain_words(const std::string& text,
                                            const std::vector<std::string>& names) {
  static const std::regex kQuotedOrSet("`[^`]*`|\\{[^}]*\\}");
  static const std::regex kWord("(^|[^-\\w])([A-Za-z][A-Za-z_]+)");
  const std::string bare = std::regex_replace(text, kQuotedOrSet, " ");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(bare.begin(), bare.end(), kWord);
       it != std::sregex_iterator(); ++it) {
    const std::string word = (*it)[2];
    if (std::find(names.begin(), names.end(), word) == names.end()) found.push_back(word);
  }
  return found;
}

}  // namespace sb::testing
