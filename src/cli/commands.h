// vigilog-cli: the options every command shares and the registration of each
// command (one file per command).
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace vigilog::cli {

struct CommonOptions {
  std::string config_dir;              // empty: the desktop program's folder
  std::optional<std::string> edition;  // "soc", "cs" or "cop"
  bool json = false;
  bool quiet = false;
};

// Exit statuses of the contract.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// Each Add*Command registers its subcommand; its callback stores the exit
// status in `exit_code`.
void AddInfoCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddTableCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddScanCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddDossierCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddReportCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddChatCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddVerifyCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddIndexCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddSeenCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddChartCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddWatchCommand(CLI::App& app, CommonOptions& common, int& exit_code);
void AddKeepCommand(CLI::App& app, CommonOptions& common, int& exit_code);

}  // namespace vigilog::cli
