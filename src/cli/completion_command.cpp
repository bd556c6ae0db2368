// `scenario-builder completion bash`: the shell completion script, made from
// the command line itself (cli/shell_completion.h).
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/shell_completion.h"

namespace sb {

void add_completion_options(CLI::App& command, CompletionOptions& o) {
  command.add_option("SHELL", o.shell, N_("The shell"))->required()->check(CLI::IsMember({"bash"}));
  o.program = command.get_parent();
}

int completion_command(const CompletionOptions& o, Environment& env) {
  if (o.program == nullptr) {
    env.err << "scenario-builder completion: "
            << env.language.say(tr("there is no command line to complete")) << "\n";
    return exit_status::kUsage;
  }
  env.out << bash_completion(*o.program);
  return exit_status::kOk;
}

}  // namespace sb
