// The verification bar as data: its panels, status image and progress, the
// changes the signature jobs hand over, and the generation gate that keeps a
// job of an earlier load from changing the bar of a later one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vigilog {

inline constexpr std::string_view kBarSigned = "Лог имеет подпись";
inline constexpr std::string_view kBarUnsigned = "Лог не имеет подписи";
inline constexpr std::string_view kBarChecking = "Идет проверка подписи";
inline constexpr std::string_view kBarAuthentic = "Лог подлинный";
inline constexpr std::string_view kBarNotAuthentic = "Лог не подлинный";
inline constexpr std::string_view kBarInterrupted = "Проверка прервана";
// No verdict on the log: the processor has no public key it can use. The
// date panel then shows where the key belongs.
inline constexpr std::string_view kBarKeyMissing = "Нет открытого ключа";
inline constexpr std::string_view kBarKeyUnreadable =
    "Открытый ключ не читается";
// The file on disk is no longer the one loaded, so no verdict on it speaks
// for the text shown.
inline constexpr std::string_view kBarLogChanged =
    "Лог изменился во время проверки";
inline constexpr std::string_view kBarSaving = "Идет сохранение";
inline constexpr std::string_view kBarSaved = "Файл сохранен";
inline constexpr std::string_view kBarNotSaved = "Файл не сохранен";

enum class StatusImage { kNone, kTick, kCross };

// One change of the bar; fields left empty stay as they are. Applied in the
// order progress, image, status text, date text.
struct BarUpdate {
  std::optional<bool> progress_visible{};
  std::optional<StatusImage> image{};
  std::optional<std::string> status{};  // panel 2
  std::optional<std::string> date{};    // panel 3
  // The verification's end handler: when panel 2 then shows no answer of
  // the verification, it becomes "Проверка прервана".
  bool end_of_verification = false;

  friend bool operator==(const BarUpdate&, const BarUpdate&) = default;
};

struct BarState {
  std::string presence;  // panel 0
  StatusImage image = StatusImage::kNone;
  std::string status;  // panel 2
  std::string date;    // panel 3
  bool progress_visible = false;

  friend bool operator==(const BarState&, const BarState&) = default;
};

void ApplyBarUpdate(BarState& state, const BarUpdate& update);

// A status text with which a verification ended on an answer (a verdict on
// the log, or why there can be none), not an interruption.
bool IsVerificationAnswer(std::string_view status);

class VerificationBar {
 public:
  // A new load: the bar as the loading pass leaves it (for a signed log,
  // checking is about to start, so the progress shows).
  void BeginLoad(std::uint64_t generation, bool signed_log);

  // Applies a job's change when it belongs to the current load; false (and
  // nothing changes) for a change of an earlier load.
  bool Apply(std::uint64_t generation, const BarUpdate& update);

  const BarState& State() const { return state_; }
  std::uint64_t Generation() const { return generation_; }
  // The signature counts as confirmed while the image is the tick.
  bool SignatureConfirmed() const { return state_.image == StatusImage::kTick; }

 private:
  BarState state_;
  std::uint64_t generation_ = 0;
};

}  // namespace vigilog
