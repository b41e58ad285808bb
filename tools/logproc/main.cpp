// stalker_logproc: signs server logs and verifies them for Vigilog.
//
//   stalker_logproc [--public-key FILE] LOG                 verification
//   stalker_logproc [--public-key FILE] LOG NICK TARGET     signed copy for one
//   player stalker_logproc keygen --secret-key FILE [--public-key FILE]
//   stalker_logproc sign --secret-key FILE [--stamp STAMP] LOG [OUTPUT]
//
// The two runs Vigilog starts report on standard output in one line that
// starts with "Verification:" or "Save log:" and holds "Ok!" only on success.
#include <sodium.h>

#include <iostream>
#include <string>
#include <vector>

#include "hex.h"
#include "keys.h"
#include "nick_roster.h"
#include "operations.h"
#include "platform/process.h"

namespace {

using logproc::Failure;
using vigilog::PathFromUtf8;
using vigilog::PathToUtf8;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage() {
  std::cerr
      << "usage:\n"
         "  stalker_logproc [--public-key FILE] LOG\n"
         "  stalker_logproc [--public-key FILE] LOG NICK TARGET\n"
         "  stalker_logproc keygen --secret-key FILE [--public-key FILE]\n"
         "  stalker_logproc sign --secret-key FILE [--stamp \"YYYY-MM-DD "
         "hh:mm:ss.zzz\"] "
         "LOG [OUTPUT]\n";
  return kExitUsage;
}

// Options come first and are matched exactly; the first other word ends them,
// so a nick or file name that looks like an option stays a positional value.
struct Parsed {
  std::string secret_key, public_key, stamp;
  std::vector<std::string> positional;
  bool ok = true;
};

Parsed Parse(const std::vector<std::string>& args, std::size_t from,
             bool allow_secret, bool allow_stamp) {
  Parsed p;
  std::size_t i = from;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string* target = nullptr;
    if (a == "--public-key")
      target = &p.public_key;
    else if (a == "--secret-key" && allow_secret)
      target = &p.secret_key;
    else if (a == "--stamp" && allow_stamp)
      target = &p.stamp;
    else if (a == "--") {
      ++i;
      break;
    } else
      break;
    if (i + 1 >= args.size()) {
      p.ok = false;
      return p;
    }
    *target = args[++i];
  }
  p.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i),
                      args.end());
  return p;
}

std::optional<logproc::PublicKey> PublicKeyFor(const Parsed& p,
                                               std::string* error) {
  const std::filesystem::path path = p.public_key.empty()
                                         ? logproc::DefaultPublicKeyPath()
                                         : PathFromUtf8(p.public_key);
  return logproc::LoadPublicKey(path, error);
}

// The report line never quotes outside text (a file name or nick could hold
// "Ok!"); details go to standard error.
int Report(const char* marker, bool ok, const Failure& failure) {
  if (ok) {
    std::cout << marker << " Ok!" << std::endl;
    return kExitOk;
  }
  std::cout << marker << " failed - " << failure.reason << std::endl;
  if (!failure.detail.empty())
    std::cerr << "stalker_logproc: " << failure.detail << "\n";
  return kExitFailed;
}

// A copy gets a line of its own before the marker line: what it proves.
// The nick is percent-encoded, so it can never hold a marker or "Ok!".
void ReportCopy(const logproc::CopyFacts& copy) {
  if (!copy.is_copy) return;
  const std::string counts =
      std::to_string(copy.lines) + " of " + std::to_string(copy.of) + " lines";
  if (copy.complete) {
    std::cout << "Complete copy: " << counts << ", nick "
              << logproc::PercentEncode(copy.nick) << "\n";
  } else {
    std::cout << "Copy: " << counts << ", completeness not proven\n";
  }
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  if (args[0] == "keygen") {
    const Parsed p = Parse(args, 1, true, false);
    if (!p.ok || p.secret_key.empty() || !p.positional.empty()) return Usage();
    const std::filesystem::path pub = p.public_key.empty()
                                          ? logproc::DefaultPublicKeyPath()
                                          : PathFromUtf8(p.public_key);
    std::string error;
    const auto key =
        logproc::GenerateKeyPair(PathFromUtf8(p.secret_key), pub, &error);
    if (!key) {
      std::cerr << "stalker_logproc: " << error << "\n";
      return kExitFailed;
    }
    const auto id = logproc::KeyIdOf(*key);
    std::cout << "Public key: " << PathToUtf8(pub) << "\n"
              << "Key id: " << logproc::ToHex(id.data(), id.size()) << "\n";
    return kExitOk;
  }
  if (args[0] == "sign") {
    const Parsed p = Parse(args, 1, true, true);
    if (!p.ok || p.secret_key.empty() || p.positional.empty() ||
        p.positional.size() > 2)
      return Usage();
    std::string error;
    const auto key = logproc::LoadSecretKey(PathFromUtf8(p.secret_key), &error);
    if (!key) {
      std::cerr << "stalker_logproc: " << error << "\n";
      return kExitFailed;
    }
    const std::filesystem::path in = PathFromUtf8(p.positional[0]);
    const std::filesystem::path out =
        p.positional.size() == 2 ? PathFromUtf8(p.positional[1]) : in;
    const std::string stamp =
        p.stamp.empty() ? logproc::CurrentStamp() : p.stamp;
    if (!logproc::SignLog(in, out, *key, stamp, &error)) {
      std::cerr << "stalker_logproc: " << error << "\n";
      return kExitFailed;
    }
    std::cout << "Signed: " << PathToUtf8(out) << "\n";
    return kExitOk;
  }

  const Parsed p = Parse(args, 0, false, false);
  const bool verify = p.positional.size() == 1;
  const char* marker = verify ? "Verification:" : "Save log:";
  if (!p.ok || (p.positional.size() != 1 && p.positional.size() != 3))
    return Usage();
  Failure failure;
  std::string error;
  const auto key = PublicKeyFor(p, &error);
  if (!key) return Report(marker, false, {"no public key", error});
  if (verify) {
    logproc::Verified verified;
    const bool ok = logproc::VerifyLog(PathFromUtf8(p.positional[0]), *key,
                                       failure, &verified);
    if (ok) ReportCopy(verified.copy);
    return Report(marker, ok, failure);
  }
  logproc::CopyFacts made;
  const bool ok = logproc::SaveSignedCopy(
      PathFromUtf8(p.positional[0]), p.positional[1],
      PathFromUtf8(p.positional[2]), *key, failure, &made);
  if (ok) ReportCopy(made);
  return Report(marker, ok, failure);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  if (sodium_init() < 0) return kExitFailed;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(PathToUtf8(std::filesystem::path(argv[i])));
  return Run(args);
}
#else
int main(int argc, char** argv) {
  if (sodium_init() < 0) return kExitFailed;
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
