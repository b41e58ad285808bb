// vigilog-cli: the core without a window.
#include <iostream>

#include "cli/commands.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  using namespace vigilog::cli;
  vigilog::UseUtf8Console();
  // Paths and nicks arrive as UTF-8 on every platform.
  std::vector<std::string> arguments = vigilog::Utf8Arguments(argc, argv);
  // utf8_argv points into the strings of `arguments`, which must stay alive and unchanged until
  // parse returns. The trailing null mirrors argv's terminator and is not counted in the size
  // passed to parse.
  std::vector<char*> utf8_argv;
  for (std::string& a : arguments) utf8_argv.push_back(a.data());
  utf8_argv.push_back(nullptr);
  CLI::App app{"Vigilog: S.T.A.L.K.E.R. server log analysis without a window", "vigilog-cli"};
  // Exactly one subcommand: none, or two, is a parse error that ends in kExitUsage.
  app.require_subcommand(1);
  // The shared options may stand before or after the command's name
  // ("vigilog-cli --quiet info LOG" and "vigilog-cli info --quiet LOG").
  app.fallthrough();
  CommonOptions common;
  app.add_option("--config-dir", common.config_dir,
                 "folder of options.ini and the weapon tables");
  app.add_option("--edition", common.edition, "edition of a log without a build line")
      ->check(CLI::IsMember({"soc", "cs", "cop"}));
  app.add_flag("--json", common.json, "one JSON document on standard output");
  app.add_flag("--quiet", common.quiet, "no progress bar");

  // The registered callbacks write their status here while parse runs, so it is read only after
  // parse returns.
  int exit_code = kExitOk;
  AddInfoCommand(app, common, exit_code);
  AddTableCommand(app, common, exit_code);
  AddScanCommand(app, common, exit_code);
  AddDossierCommand(app, common, exit_code);
  AddReportCommand(app, common, exit_code);
  AddChatCommand(app, common, exit_code);
  AddVerifyCommand(app, common, exit_code);
  AddIndexCommand(app, common, exit_code);
  AddSeenCommand(app, common, exit_code);
  AddChartCommand(app, common, exit_code);
  AddWatchCommand(app, common, exit_code);
  AddKeepCommand(app, common, exit_code);

  try {
    app.parse(static_cast<int>(arguments.size()), utf8_argv.data());
  } catch (const CLI::CallForHelp& e) {
    // Help is printed and CLI11's own status for it is returned.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the parse message; its status is replaced by kExitUsage.
    app.exit(e);
    return kExitUsage;
  }
  return exit_code;
}
