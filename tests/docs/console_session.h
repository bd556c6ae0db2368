// The `console` blocks of the docs: each `$ ` line a command, run by
// /bin/sh in the page's scratch folder with its standard output and error
// together, and the lines under it the output it must print, where a line
// `...` stands for any number of lines. A command line that ends with
// `# exit N` must end with status N, any other with 0; a line that ends
// with a backslash goes on in the next one, as in the shell.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sb::testing {

struct ConsoleCommand {
  std::size_t line = 0;  // 1-based line of the page
  std::string text;      // as the shell gets it, less the prompt
  int expected_status = 0;
  std::vector<std::string> expected;  // the output lines; none: not compared
  std::size_t expected_line = 0;      // 1-based page line of the first output line
};

// The commands of a console block whose first body line is page line
// `first_line`; the lines before the first command are a fault, returned in
// `stray` as their page line.
inline std::vector<ConsoleCommand> console_commands(const std::vector<std::string>& body,
                                                    std::size_t first_line,
                                                    std::optional<std::size_t>& stray) {
  static const std::regex exit_comment(R"(#\s*exit\s+(\d+)\s*$)");
  std::vector<ConsoleCommand> commands;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const std::string& line = body[i];
    if (!line.starts_with("$ ")) {
      if (commands.empty()) {
        if (!stray) stray = first_line + i;
      } else {
        commands.back().expected.push_back(line);
      }
      continue;
    }
    ConsoleCommand c{first_line + i, line.substr(2), 0, {}, 0};
    while (c.text.ends_with("\\") && i + 1 < body.size()) c.text += "\n" + body[++i];
    c.expected_line = first_line + i + 1;
    std::smatch m;
    if (std::regex_search(c.text, m, exit_comment)) c.expected_status = std::stoi(m[1].str());
    commands.push_back(std::move(c));
  }
  return commands;
}

// How a command ended: its exit status (or a text saying what else
// happened) and everything it printed.
struct CommandResult {
  std::optional<int> status;
  std::string ended;  // "exit 3", "killed by signal 11", "did not end within 60 s"
  std::string output;
};

namespace console_detail {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Reads the child's output until it closes or the deadline passes; false on
// the deadline.
inline bool read_until_closed(int fd, std::string& output,
                              std::chrono::steady_clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

// The literal runs of a quote, split at its `...` lines: one more run than
// there are `...` lines, each possibly empty.
inline std::vector<std::vector<std::string>> literal_runs(const std::vector<std::string>& quote) {
  std::vector<std::vector<std::string>> runs(1);
  for (const std::string& line : quote) {
    if (line == "...") {
      runs.emplace_back();
    } else {
      runs.back().push_back(line);
    }
  }
  return runs;
}

}  // namespace console_detail

// Runs `command` with /bin/sh in `folder`, with exactly the environment
// `environment` ("NAME=value" each), standard input empty and standard
// output and error into one pipe. A command still running after `limit` is
// killed with its whole process group.
inline CommandResult run_shell(const std::string& command, const std::string& folder,
                               const std::vector<std::string>& environment,
                               std::chrono::seconds limit) {
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {std::nullopt, "could not make a pipe", ""};
  const pid_t child = ::fork();
  if (child < 0) return {std::nullopt, "could not fork", ""};
  if (child == 0) {
    ::setpgid(0, 0);
    const int none = ::open("/dev/null", O_RDONLY);
    if (none < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(none, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::execve("/bin/sh", const_cast<char* const*>(argv), env.data());
    ::_exit(127);
  }
  ::setpgid(child, child);
  ::close(out[1]);
  CommandResult r;
  const bool ended =
      console_detail::read_until_closed(out[0], r.output, std::chrono::steady_clock::now() + limit);
  if (!ended) ::kill(-child, SIGKILL);
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) {
    r.ended = "did not end within " + std::to_string(limit.count()) + " s";
  } else if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
    r.ended = "exit " + std::to_string(*r.status);
  } else {
    r.ended = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return r;
}

// Where the output differs from what is expected, in words with the lines
// concerned; empty when it matches. A line `...` of `expected` matches any
// number of lines: the literal runs between them are found in order, each
// as early as it fits.
inline std::string output_difference(const std::vector<std::string>& expected,
                                     const std::string& output) {
  const std::vector<std::string> actual = console_detail::lines_of(output);
  const std::vector<std::vector<std::string>> runs = console_detail::literal_runs(expected);
  const auto fits = [&](const std::vector<std::string>& run, std::size_t at) {
    if (at + run.size() > actual.size()) return false;
    for (std::size_t k = 0; k < run.size(); ++k) {
      if (actual[at + k] != run[k]) return false;
    }
    return true;
  };
  const auto show = [&](const std::vector<std::string>& run, std::size_t at) {
    std::ostringstream s;
    std::size_t k = 0;
    while (k < run.size() && at + k < actual.size() && actual[at + k] == run[k]) ++k;
    s << "first difference at output line " << at + k + 1 << "\n  expected: ";
    s << (k < run.size() ? "\"" + run[k] + "\"" : "(no more lines)") << "\n  actual:   ";
    s << (at + k < actual.size() ? "\"" + actual[at + k] + "\"" : "(no more lines)");
    return s.str();
  };
  if (runs.size() == 1) {
    const bool same = fits(runs[0], 0) && runs[0].size() == actual.size();
    return same ? "" : show(runs[0], 0);
  }
  if (!fits(runs.front(), 0)) return show(runs.front(), 0);
  std::size_t at = runs.front().size();
  for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
    const std::vector<std::string>& run = runs[r];
    if (run.empty()) continue;
    std::size_t where = at;
    while (where + run.size() <= actual.size() && !fits(run, where)) ++where;
    if (where + run.size() > actual.size()) {
      return "the lines after a `...` are not found in order from output line " +
             std::to_string(at + 1) + ", starting with \"" + run.front() + "\"";
    }
    at = where + run.size();
  }
  const std::vector<std::string>& last = runs.back();
  const std::size_t end = actual.size() >= at + last.size() ? actual.size() - last.size() : at;
  if (!fits(last, end)) return show(last, end);
  return "";
}

}  // namespace sb::testing
