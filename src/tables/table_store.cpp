// The cache of parsed table files, refreshed by file stamp.
#include "tables/table_store.h"

#include "platform/atomic_file.h"
#include "tables/ini_file.h"

namespace vigilog {
namespace {

class ParsedTableFile final : public WeaponTableFile {
 public:
  explicit ParsedTableFile(IniDocument doc) : doc_(std::move(doc)) {}

  std::string HitPowerLimit(std::string_view weapon, std::string_view ap_key,
                            std::string_view def) const override {
    return doc_.Get(weapon, ap_key, def);
  }
  std::string HitImpulseLimit(std::string_view weapon, std::string_view ap_key,
                              std::string_view def) const override {
    return doc_.Get(ap_key, weapon, def);
  }
  std::string WeaponTitle(std::string_view weapon) const override {
    return doc_.Get(weapon, weapon, weapon);
  }

 private:
  const IniDocument doc_;
};

}  // namespace

std::shared_ptr<const WeaponTableFile> ParseWeaponTableFile(std::string_view file_bytes) {
  return std::make_shared<const ParsedTableFile>(IniDocument::Parse(file_bytes));
}

TableStore::TableStore(std::filesystem::path config_dir) : config_dir_(std::move(config_dir)) {}

std::filesystem::path TableStore::FilePath(Edition edition) const {
  return config_dir_ / TableFileName(edition);
}

std::shared_ptr<const WeaponTableFile> TableStore::Get(Edition edition) const {
  Slot& slot = slots_[static_cast<int>(edition)];
  const std::filesystem::path path = FilePath(edition);
  // The stamp is taken before the read: should the file change while it is
  // read, the stored stamp is already out of date and the next call reads
  // the file again.
  const FileStamp stamp = StampFile(path);
  std::lock_guard lock(slot.mutex);
  if (slot.table && slot.stamp == stamp) return slot.table;
  std::string bytes;
  if (stamp.exists) {
    if (auto read = ReadWholeFile(path)) bytes = std::move(*read);
  }
  slot.table = ParseWeaponTableFile(bytes);
  slot.stamp = stamp;
  return slot.table;
}

}  // namespace vigilog
