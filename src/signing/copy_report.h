// What the log processor's report says of a signed copy for one player, and
// the verification bar's text for it. A copy that proves it holds every line
// of its player names the player and the counts; a copy of a log signed
// before per-player lists existed proves only that its lines are genuine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vigilog {

// The processor's report lines of a copy (before its marker line).
inline constexpr std::string_view kCompleteCopyLine = "Complete copy: ";
inline constexpr std::string_view kUnprovenCopyLine = "Copy: ";
// The reason of a copy refused because the text is no nick of the log.
inline constexpr std::string_view kNoSuchPlayerReason =
    "no such player in the signed log";

// Every verdict on a copy starts so.
inline constexpr std::string_view kBarCopyPrefix = "Копия лога";
inline constexpr std::string_view kBarNoSuchPlayer =
    "нет такого игрока в подписанном логе";

struct CopyReport {
  enum class Kind { kNone, kComplete, kUnproven };
  Kind kind = Kind::kNone;  // kNone: the report is of an original
  std::string nick;         // UTF-8, for a complete copy
  std::uint64_t lines = 0;  // lines the copy keeps besides its header
  std::uint64_t of = 0;     // lines of the original besides its header
};

// The last copy line of a report. A line that claims a complete copy but
// cannot be read claims nothing: it counts as unproven.
CopyReport ParseCopyReport(const std::vector<std::string>& lines);

// "Копия лога игрока <nick>: 79 строк из 301, подлинная" or
// "Копия лога: 79 строк из 301, полнота не доказана".
std::string CopyStatusText(const CopyReport& copy);

// Whether a status text is a verdict on a copy.
bool IsCopyVerdict(std::string_view status);

// The report's reason of a failed save is that the text is no nick of the
// log.
bool SaysNoSuchPlayer(const std::vector<std::string>& lines,
                      std::string_view marker);

}  // namespace vigilog
