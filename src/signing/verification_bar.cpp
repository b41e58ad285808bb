// Bar changes and the generation gate.
#include "signing/verification_bar.h"

#include "signing/copy_report.h"

namespace vigilog {

// Fields apply in order, and the end check runs last on the status just set: "Идет проверка
// подписи" becomes "Проверка прервана", while "Лог подлинный" stays.
void ApplyBarUpdate(BarState& state, const BarUpdate& update) {
  if (update.progress_visible)
    state.progress_visible = *update.progress_visible;
  if (update.image) state.image = *update.image;
  if (update.status) state.status = *update.status;
  if (update.date) state.date = *update.date;
  if (update.end_of_verification && !IsVerificationAnswer(state.status))
    state.status = std::string(kBarInterrupted);
}

// Besides the fixed answers, any status that IsCopyVerdict accepts also counts as an answer.
bool IsVerificationAnswer(std::string_view status) {
  return status == kBarAuthentic || status == kBarNotAuthentic ||
         status == kBarKeyMissing || status == kBarKeyUnreadable ||
         status == kBarLogChanged || IsCopyVerdict(status);
}

// The generation is stored first, so every later change tagged with an earlier load's generation
// fails the gate in Apply.
void VerificationBar::BeginLoad(std::uint64_t generation, bool signed_log) {
  generation_ = generation;
  state_.status.clear();
  state_.date.clear();
  // A signed log keeps the image it had.
  if (signed_log) {
    state_.presence = std::string(kBarSigned);
    state_.progress_visible = true;
  } else {
    state_.presence = std::string(kBarUnsigned);
    state_.image = StatusImage::kNone;
    // A job of the earlier load can no longer hide it (its changes are
    // dropped).
    state_.progress_visible = false;
  }
}

bool VerificationBar::Apply(std::uint64_t generation, const BarUpdate& update) {
  // Only an exact match passes, so a change tagged with a different generation is also dropped.
  if (generation != generation_) return false;
  ApplyBarUpdate(state_, update);
  return true;
}

}  // namespace vigilog
