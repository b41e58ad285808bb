// The time in a name is the local time, as the administrator reads it; names
// of one log sort by it.
#include "keep/archive_names.h"

#include <cstdio>
#include <system_error>
#include <tuple>

#include "platform/local_time.h"
#include "platform/paths.h"

namespace vigilog {
namespace {

// The stem drops only the last extension, so a log "server.log" gives archives named
// "server_<time>.log".
std::string Stem(const std::filesystem::path& log) { return PathToUtf8(log.stem()); }

// An empty text is not all digits, so a name ending in "_.log" is rejected.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "2026-12-18_01-20-33" and the number after it (1 for none) from a file
// name of an archive of `stem`; false for any other name.
bool ParseName(const std::string& name, const std::string& stem, std::string& time, int& number) {
  // The shortest name is the head, the 19-character time and ".log". Anything shorter, or with
  // another head or end, is not an archive of this stem.
  const std::string head = stem + "_";
  constexpr std::size_t kTime = 19;
  if (name.size() < head.size() + kTime + 4 || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - 4, 4, ".log") != 0)
    return false;
  time = name.substr(head.size(), kTime);
  for (std::size_t i = 0; i < kTime; ++i) {
    // In "YYYY-MM-DD_hh-mm-ss", positions 4, 7, 13 and 16 must be '-' and position 10 must be '_'.
    // Every other position must be a digit.
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    const char want = i == 10 ? '_' : '-';
    if (sep ? time[i] != want : (time[i] < '0' || time[i] > '9')) return false;
  }
  // The text between the time and ".log". For "server_2026-12-18_01-20-33_2.log" it is "_2"; for a
  // name without a suffix it is empty.
  const std::string rest = name.substr(head.size() + kTime, name.size() - 4 - head.size() - kTime);
  if (rest.empty()) {
    number = 1;
    return true;
  }
  // At most 10 characters leaves at most 9 digits, which always fits std::stoi's int.
  if (rest[0] != '_' || !AllDigits(rest.substr(1)) || rest.size() > 10) return false;
  number = std::stoi(rest.substr(1));
  return true;
}

}  // namespace

// Attempt 1 gives no suffix; attempt 2 gives "..._2.log", matching how ParseName reads the number
// back.
std::string ArchiveName(const std::filesystem::path& log, std::time_t when, int attempt) {
  const std::tm tm = LocalTime(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string name = Stem(log);
  name.append("_").append(stamp);
  if (attempt > 1) name.append("_").append(std::to_string(attempt));
  name.append(".log");
  return name;
}

std::optional<std::filesystem::path> NewestArchive(const std::filesystem::path& dir,
                                                   const std::filesystem::path& log) {
  const std::string stem = Stem(log);
  std::optional<std::filesystem::path> best;
  // The time text is fixed-width and zero-padded, so comparing it as a string orders it by time.
  // Equal times fall back to the number, so "_2" beats the unsuffixed name (1).
  std::tuple<std::string, int> best_key;
  std::error_code ec;
  // A listing error ends the loop, and the best archive found so far, possibly none, is returned.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // Entries that are not regular files, or whose type cannot be read, are skipped.
    if (!it->is_regular_file(type_ec)) continue;
    std::string time;
    int number = 0;
    if (!ParseName(PathToUtf8(it->path().filename()), stem, time, number)) continue;
    const auto key = std::make_tuple(time, number);
    if (!best || key > best_key) {
      best = it->path();
      best_key = key;
    }
  }
  return best;
}

std::filesystem::path KeeperLockPath(const std::filesystem::path& dir,
                                     const std::filesystem::path& log) {
  return dir / PathFromUtf8(Stem(log) + ".keep-lock");
}

}  // namespace vigilog
