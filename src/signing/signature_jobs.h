// The two signature jobs: the check of a loaded signed log (TVerification,
// with its end handler) and the signed copy for one player (TSaveVerificated).
// Each runs on a thread of its own one step below normal priority and hands
// every change of the verification bar to `on_bar`, tagged with its load's
// generation; the receiver applies it on the user-interface thread through a
// VerificationBar, which drops the changes of earlier loads.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/file_stamp.h"
#include "signing/log_processor.h"
#include "signing/verification_bar.h"

namespace vigilog {

using BarSink =
    std::function<void(std::uint64_t generation, const BarUpdate& update)>;
// Waits on the job's thread; returns early when `stop` is requested.
using JobPause =
    std::function<void(std::chrono::milliseconds, std::stop_token stop)>;

void InterruptibleSleep(std::chrono::milliseconds duration,
                        std::stop_token stop);

inline constexpr std::chrono::milliseconds kSaveOutcomePause{3000};

struct SignatureJobHooks {
  BarSink on_bar;  // must not wait for the user-interface thread
  StartFailureHandler on_start_failure;  // may wait until the message is closed
  JobPause pause = InterruptibleSleep;
  // The processor: a bare name (looked up) or an absolute path.
  std::string program = std::string(kLogProcessorName);
};

// What the verification reads, taken when the loading pass starts it.
struct VerificationInput {
  std::uint64_t generation = 0;
  std::filesystem::path current_log_path;
  std::string signature_date;  // "Дата создания:" + stamp
  // The file as the loading pass read it (ParsedLog::file_stamp). When set,
  // the processor's verdict counts only while the file at the path is still
  // that file, unchanged, before and after the run; otherwise the check ends
  // with "Лог изменился во время проверки".
  std::optional<FileStamp> loaded_file;
};

// What the signed save reads, taken when the export starts it.
struct SaveVerificatedInput {
  std::uint64_t generation = 0;
  std::filesystem::path current_log_path;
  std::string selected_nick;
  std::filesystem::path target_path;  // ".txt" already ensured by the export
  std::string status_before;  // panel 2 when the save starts (restored after)
  std::string date_before;    // panel 3 when the save starts
};

// The job bodies, run on the calling thread. Every way out of the
// verification ends with the end handler's change (hide the progress,
// "Проверка прервана" unless a verdict shows).
void RunVerification(const VerificationInput& input,
                     const SignatureJobHooks& hooks, std::stop_token stop);
void RunSaveVerificated(const SaveVerificatedInput& input,
                        const SignatureJobHooks& hooks, std::stop_token stop);

// The same on a thread of their own. Destroying the returned thread requests
// a stop (the processor is ended) and waits for the job to finish; detach
// it to let the job run on by itself.
std::jthread StartVerification(VerificationInput input,
                               SignatureJobHooks hooks);
std::jthread StartSaveVerificated(SaveVerificatedInput input,
                                  SignatureJobHooks hooks);

}  // namespace vigilog
