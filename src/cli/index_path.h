// Where vigilog-cli index and seen find the identity index: --db, or
// vigilog-index.sqlite in the configuration folder.
#pragma once

#include <filesystem>
#include <string>

#include "cli/commands.h"

namespace vigilog::cli {

std::filesystem::path IndexDbPath(const CommonOptions& common,
                                  const std::string& db_option);

}  // namespace vigilog::cli
