// Sealing a closed session archive: the log processor signs it in place
// ("stalker_logproc sign"), so that the evidence is signed when it is
// captured; and adding the archive folder to the identity index.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vigilog {

// Signs `archive` in place with the operator's secret key. `program`: the
// log processor, a bare name looked up beside our executable and on the
// absolute folders of PATH (never the current folder), or an absolute path.
// Empty on success, else what went wrong.
std::string SignArchive(const std::filesystem::path& archive,
                        const std::filesystem::path& secret_key,
                        const std::string& program);

// Indexes the folder of archives into `db`; the texts of what failed.
std::vector<std::string> IndexArchives(const std::filesystem::path& dir,
                                       const std::filesystem::path& db);

}  // namespace vigilog
