// vigilog-cli report (not built yet: registered so that the command line is whole).
#include <iostream>

#include "cli/commands.h"

namespace vigilog::cli {

void AddReportCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand("report", "not built yet");
  cmd->allow_extras();
  cmd->callback([&exit_code] {
    std::cerr << "vigilog-cli: 'report' is not built yet\n";
    exit_code = kExitUsage;
  });
}

}  // namespace vigilog::cli
