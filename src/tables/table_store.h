// Cached, thread-safe access to the three weapon-table files for the shot
// analysis: a file is parsed again only after it changed on disk, so a lookup
// on an unchanged table is a hash lookup and a saved edit counts at once.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/file_stamp.h"
#include "tables/weapon_table.h"

namespace vigilog {

class TableStore {
 public:
  // `config_dir` holds SSoCu.su, SCSu.su and SCoPu.su (see platform/paths.h).
  explicit TableStore(std::filesystem::path config_dir);

  // The edition's table as the file holds it now. Never null; a missing or
  // unreadable file gives an empty table. Costs one stat of the file when
  // it did not change. Safe to call from any thread; the result stays valid
  // (and unchanged) for as long as the caller holds it.
  std::shared_ptr<const WeaponTableFile> Get(Edition edition) const;

  std::filesystem::path FilePath(Edition edition) const;
  const std::filesystem::path& config_dir() const { return config_dir_; }

 private:
  struct Slot {
    mutable std::mutex mutex;
    FileStamp stamp;
    std::shared_ptr<const WeaponTableFile> table;
  };
  std::filesystem::path config_dir_;
  mutable std::array<Slot, 3> slots_;
};

// The parsed form of one table file's bytes (what TableStore caches). Bytes
// that hold something but no readable table (binary junk, UTF-16 without its
// mark or big-endian, text without a single section) give an empty table
// that says it is Unreadable().
std::shared_ptr<const WeaponTableFile> ParseWeaponTableFile(std::string_view file_bytes);

}  // namespace vigilog
