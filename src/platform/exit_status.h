// The exit statuses of the program, for the one-shot run and the authors'
// tools alike: a script can tell a mistake in a scenario from a failure to
// read or write a file.
#pragma once

namespace sb::exit_status {

inline constexpr int kOk = 0;
// A recorded error code; for `diff` and `decompile`, a difference.
inline constexpr int kScenarioErrors = 1;
// The command line is wrong, or names no scenario; or a command would replace
// a file that it reads or a scenario's file without --force.
inline constexpr int kUsage = 2;
inline constexpr int kFatal = 3;  // `errore`: the compile step's codes 1250 and 1251
// A file that cannot be read, written or deleted, or a compiled file that is
// empty or damaged.
inline constexpr int kFileFailure = 4;

}  // namespace sb::exit_status
