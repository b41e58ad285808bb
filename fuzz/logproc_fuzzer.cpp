// libFuzzer target: the log processor's verifier and its signed-copy writer.
// A fixed test key signs a few small logs at start; those originals and
// their copies for every player are the only authentic files. For any input
//  - the verifier accepts it only when it is one of those files, byte for byte;
//  - the copy writer makes a copy only of an authentic file, and the copy it
//    makes is the authentic copy; a refused copy leaves no file behind.
// VIGILOG_FUZZ_WRITE_SEEDS=<folder> writes the authentic files as seeds and
// exits (fuzz/corpus/logproc/ holds them).
#include <sodium.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "operations.h"
#include "text/cp1251.h"

namespace {

namespace fs = std::filesystem;
using vigilog::fuzz::Require;

// Not a secret: a key for fuzzing only, so that the seeds stay valid.
constexpr unsigned char kTestSeed[crypto_sign_SEEDBYTES] = "vigilog fuzz key - not a secret";
constexpr char kStamp[] = "2011-05-06 07:08:09.123";

struct Fixture {
  fs::path dir;   // the signing fixture's files
  fs::path work;  // the input and the copy made of it, nothing else
  logproc::PublicKey public_key{};
  std::set<std::string> authentic;
  std::vector<std::string> nicks;  // nicks of the logs, and texts that are none
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "the fuzzer can write its files");
}

std::string Kill(const std::string& victim, const std::string& killer, const char* weapon) {
  return victim + " killed by " + killer + " from " + weapon +
         " HT=1 BT=1 HIT=0.40 AP=0.20 HIM=80.00 [hash:0123456789abcdef0123456789abcdef]\r\n";
}

// Small logs of the three encodings a server writes.
std::vector<std::string> Logs() {
  const std::string body = "* Log file has been started\r\n'xrCore' build 3795, Apr 2 2010\r\n"
                           "Raven connected\r\nВолк connected\r\n" +
                           Kill("Raven", "Волк", "mp_wpn_bm16") + Kill("Dog", "Raven", "mp_wpn_ak74") +
                           "~ Чат: Raven : привет\r\n" + Kill("Волк", "Raven", "mp_wpn_ak74") +
                           "- session id 1, name: Dog, ip 10.0.0.1\n";
  return {vigilog::Utf8ToCp1251(body), "\xEF\xBB\xBF" + body, body,
          "* Log file has been started\r\nnobody here\r\n"};
}

Fixture MakeFixture() {
  Require(sodium_init() >= 0, "libsodium starts");
  Fixture f;
  f.dir = fs::temp_directory_path() / ("vigilog_logproc_fuzz_" + std::to_string(::getpid()));
  f.work = f.dir / "work";
  fs::create_directories(f.work);
  logproc::SecretKey secret{};
  crypto_sign_seed_keypair(f.public_key.data(), secret.data(), kTestSeed);
  f.nicks = {"Raven", "Волк", "Dog", "Rav", "killed by", ""};

  int n = 0;
  for (const std::string& log : Logs()) {
    const fs::path plain = f.dir / "plain.log", original = f.dir / ("original" + std::to_string(n++) + ".log");
    WriteAll(plain, log);
    std::string error;
    Require(logproc::SignLog(plain, original, secret, kStamp, &error), "the fixture log signs");
    f.authentic.insert(ReadAll(original));
    for (const std::string& nick : f.nicks) {
      const fs::path copy = f.dir / "copy.log", copy2 = f.dir / "copy2.log";
      logproc::Failure failure;
      if (!logproc::SaveSignedCopy(original, nick, copy, f.public_key, failure)) continue;
      f.authentic.insert(ReadAll(copy));
      if (logproc::SaveSignedCopy(copy, nick, copy2, f.public_key, failure)) f.authentic.insert(ReadAll(copy2));
    }
  }
  sodium_memzero(secret.data(), secret.size());
  std::error_code ec;
  for (const char* name : {"plain.log", "copy.log", "copy2.log"}) fs::remove(f.dir / name, ec);
  return f;
}

const Fixture& Fix() {
  static const Fixture fixture = MakeFixture();
  return fixture;
}

bool OnlyFilesAre(const fs::path& dir, std::set<std::string> names) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (!names.erase(e.path().filename().string())) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const Fixture& f = Fix();
  if (const char* seeds = std::getenv("VIGILOG_FUZZ_WRITE_SEEDS")) {
    fs::create_directories(seeds);
    int n = 0;
    for (const std::string& bytes : f.authentic) {
      char name[32];
      std::snprintf(name, sizeof name, "signed_%02d.log", n++);
      WriteAll(fs::path(seeds) / name, bytes);
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& f = Fix();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool authentic = f.authentic.contains(std::string(bytes));
  const fs::path input = f.work / "input.log", target = f.work / "target.log";
  WriteAll(input, bytes);

  logproc::Failure failure;
  logproc::Verified verified;
  const bool verifies = logproc::VerifyLog(input, f.public_key, failure, &verified);
  Require(verifies == authentic, "only an authentic file verifies, and every one does");
  Require(verifies || !failure.reason.empty(), "a refusal says why");

  // The copy for one of the nicks, or for a text that is none; the last byte picks.
  const std::string& nick = f.nicks[size == 0 ? 0 : data[size - 1] % f.nicks.size()];
  logproc::CopyFacts made;
  const bool copied = logproc::SaveSignedCopy(input, nick, target, f.public_key, failure, &made);
  if (copied) {
    Require(authentic, "only an authentic file is copied");
    Require(f.authentic.contains(ReadAll(target)), "the copy is the authentic copy");
    Require(made.is_copy && made.lines <= made.of, "the copy keeps at most the original's lines");
  } else {
    Require(!failure.reason.empty(), "a refused copy says why");
  }
  // The copy's temporary files are gone either way.
  Require(OnlyFilesAre(f.work, copied ? std::set<std::string>{"input.log", "target.log"}
                                      : std::set<std::string>{"input.log"}),
          "a copy leaves only itself behind, a refusal nothing");
  std::error_code ec;
  fs::remove(target, ec);
  return 0;
}
