// The cache of parsed table files, refreshed by file stamp.
#include "tables/table_store.h"

#include <optional>

#include "platform/atomic_file.h"
#include "tables/ini_file.h"

namespace vigilog {
namespace {

class ParsedTableFile final : public WeaponTableFile {
 public:
  ParsedTableFile(IniDocument doc, bool unreadable)
      : doc_(std::move(doc)), unreadable_(unreadable) {}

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
  bool Unreadable() const override { return unreadable_; }

 private:
  const IniDocument doc_;
  const bool unreadable_;
};

// Nothing but blanks and line ends (in either width): an empty table, as a
// missing file is, not a broken one.
bool IsBlank(std::string_view bytes) {
  return bytes.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos;
}

// What the private-profile reader cannot make a table of. Windows-1251 and
// UTF-8 text never hold a NUL byte, while UTF-16 without its mark (or
// big-endian) and binary files are full of them; and a table always has
// sections.
bool HoldsNoReadableTable(std::string_view bytes, const IniDocument& doc) {
  if (bytes.starts_with("\xFE\xFF")) return true;  // UTF-16 big-endian
  const IniEncoding encoding = doc.encoding();
  if (encoding != IniEncoding::kUtf16LeBom && bytes.find('\0') != std::string_view::npos) {
    return true;
  }
  const std::size_t mark = encoding == IniEncoding::kUtf16LeBom ? 2
                           : encoding == IniEncoding::kUtf8Bom  ? 3
                                                                : 0;
  return !doc.HasAnySection() && !IsBlank(bytes.substr(mark));
}

std::shared_ptr<const WeaponTableFile> UnreadableTableFile() {
  return std::make_shared<const ParsedTableFile>(IniDocument(), true);
}

}  // namespace

std::shared_ptr<const WeaponTableFile> ParseWeaponTableFile(std::string_view file_bytes) {
  IniDocument doc = IniDocument::Parse(file_bytes);
  if (HoldsNoReadableTable(file_bytes, doc)) return UnreadableTableFile();
  return std::make_shared<const ParsedTableFile>(std::move(doc), false);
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
  bool missing = !stamp.exists;
  std::optional<std::string> read;
  if (!missing) read = ReadWholeFile(path, &missing);
  if (read || missing) {
    slot.table = ParseWeaponTableFile(read ? *read : std::string());
  } else {
    slot.table = UnreadableTableFile();  // there, but we may not read it
  }
  slot.stamp = stamp;
  return slot.table;
}

}  // namespace vigilog
