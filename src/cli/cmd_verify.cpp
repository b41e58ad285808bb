// vigilog-cli verify LOG: the loading pass settles whether the log is signed,
// then the verification job runs the log processor (found beside this
// program, then on PATH) and the verification bar's status text is the answer.
#include <iostream>

#include "cli/common.h"
#include "platform/process.h"
#include "signing/copy_report.h"
#include "signing/signature_jobs.h"
#include "signing/verification_bar.h"

namespace vigilog::cli {

namespace {

int Verify(const std::string& log_arg, const CommonOptions& common) {
  const std::optional<LoadResult> loaded =
      LoadLog(log_arg, common, ReadCliOptions(common));
  if (!loaded) return kExitRefused;

  VerificationBar bar;
  const std::uint64_t generation = 1;
  bar.BeginLoad(generation, loaded->log.signed_log);
  std::string status;
  if (!loaded->log.signed_log) {
    status = bar.State().presence;  // "Лог не имеет подписи"
  } else {
    SignatureJobHooks hooks;
    hooks.on_bar = [&bar](std::uint64_t g, const BarUpdate& u) {
      bar.Apply(g, u);
    };
    hooks.on_start_failure = [](const std::string& caption,
                                const std::string& text) {
      PrintError(caption + ": " + text);
    };
    VerificationInput input;
    input.generation = generation;
    input.current_log_path = loaded->log.current_log_path.empty()
                                 ? PathFromUtf8(log_arg)
                                 : PathFromUtf8(loaded->log.current_log_path);
    input.signature_date = loaded->log.signature_date;
    input.loaded_file = loaded->log.file_stamp;
    RunVerification(input, hooks, std::stop_token());
    status = bar.State().status;
  }
  // A copy that proves it holds all of its player's lines is as good as the
  // log; one that cannot prove it is not.
  const bool ok =
      status == kBarAuthentic ||
      (IsCopyVerdict(status) && bar.State().image == StatusImage::kTick);
  // Panel 3: the creation stamp shows only beside a good signature; where
  // the processor has no usable key, it names the key's path instead.
  const bool key_problem =
      status == kBarKeyMissing || status == kBarKeyUnreadable;
  const std::string date = ok ? bar.State().date : std::string();
  const std::string key_path = key_problem ? bar.State().date : std::string();
  if (common.json) {
    nlohmann::ordered_json doc{
        {"status", status}, {"ok", ok}, {"signature_date", date}};
    if (key_problem) doc["public_key"] = key_path;
    PrintJson(doc);
  } else {
    std::cout << status << "\n";
    if (!date.empty()) std::cout << TextValue(date) << "\n";
    if (!key_path.empty()) std::cout << TextValue(key_path) << "\n";
  }
  return ok ? kExitOk : kExitRefused;
}

}  // namespace

void AddVerifyCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand("verify",
                                 "check the signature of a signed log with the "
                                 "log processor (stalker_logproc)");
  auto log = std::make_shared<std::string>();
  cmd->add_option("LOG", *log, "the log")->required();
  cmd->callback([log, &common, &exit_code] {
    RunCommand(exit_code, [&] { return Verify(*log, common); });
  });
}

}  // namespace vigilog::cli
