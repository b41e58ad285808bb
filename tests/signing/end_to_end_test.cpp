// The whole road with the real processor: key pair, signing, loading the
// signed log, the verification job, the signed copy for one player (a nick
// full of quotes and shell characters, target path with blanks), the
// copy verified and loaded again; and vigilog-cli verify.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "log/open_file_log.h"
#include "platform/process.h"
#include "signing/signature_jobs.h"
#include "signing/verification_bar.h"
#include "test_util.h"
#include "text/cp1251.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <aclapi.h>
#endif

namespace vigilog {
namespace {

using testing::BinDir;
using testing::ReadBytes;
using testing::SigningDir;
using testing::WriteBytes;

// Output holds the exit code and everything the program wrote, read back from its output file.
struct Output {
  int exit_code;
  std::string out;
};

// RunProgram starts the program in cwd with its output sent to a fresh temporary file, reads the
// file back and removes it; a failure to start is reported through EXPECT, and the outcome's exit
// code is still returned.
Output RunProgram(const std::filesystem::path& program,
                  std::vector<std::string> args,
                  const std::filesystem::path& cwd) {
  const std::filesystem::path out = CreateUniqueTempFile("vigilog-e2e-");
  // Each argument is passed as its own element, so paths and nicks with blanks or shell characters
  // reach the program unchanged.
  ProcessSpec spec{program, std::move(args), cwd, out, false};
  const ProcessOutcome outcome = RunProcess(spec, {});
  EXPECT_TRUE(outcome.started) << outcome.start_error;
  Output result{outcome.exit_code, ReadBytes(out)};
  // The output file is removed so that directory listings in the tests see only what the programs
  // wrote.
  std::filesystem::remove(out);
  return result;
}

// A nick is one word of the log (the loading pass reads it so), and only a
// nick of the log gets a copy.
const std::string kNick = "W\"o'l$(id)&;|`";

// A small Clear Sky log in Windows-1251 with hash tokens on dialect-3 and
// dialect-4 kill lines; the odd nick kills twice and is killed once.
std::string SmallLog() {
  // The odd nick's two kills carry this same token, the kill by Raven has its own, and the last
  // line has none.
  const std::string hash = "[hash:0123456789abcdef0123456789abcdef]";
  // The log has nine lines, four of them kill lines; the odd nick appears in its connect line, two
  // kills and one death.
  std::string log =
      "* Log file has been started\r\n"
      "'xrCore' build 3795, Apr 2 2010\r\n"
      "Raven connected\r\n" +
      kNick + " connected\r\n" + "Raven killed by " + kNick +
      " from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 HIM=120.00 " + hash +
      "\r\n" +
      "Dog killed by Raven from mp_wpn_ak74 HT=1 HIT=0.40 AP=0.20 HIM=80.00 "
      "[hash:fedcba9876543210fedcba9876543210]\r\n"
      "~ Чат: Raven: привет\r\n" +
      "Dog killed by " + kNick +
      " from mp_wpn_ak74 HT=1 HIT=0.40 AP=0.20 HIM=80.00 " + hash + "\r\n" +
      kNick +
      " killed by Raven from mp_wpn_ak74 HT=1 HIT=0.40 AP=0.20 HIM=80.00\r\n";
  // The bytes are converted so the Cyrillic chat line is stored as it is in a server's own log.
  return Utf8ToCp1251(log);
}

// A processor installed in a folder of its own with its public key beside it,
// and vigilog-cli beside it (it looks the processor up beside itself).
class EndToEnd : public ::testing::Test {
 protected:
  // SetUp copies whichever of the two programs were built into a fresh bin folder, then runs
  // keygen there; the tests that need vigilog-cli skip when it was not copied.
  void SetUp() override {
    std::filesystem::create_directories(install_ / "bin");
    for (const char* name : {"stalker_logproc", "vigilog-cli"}) {
      const std::filesystem::path program = PathFromUtf8(ExecutableFileName(name));
      if (std::filesystem::exists(BinDir() / program))
        std::filesystem::copy_file(BinDir() / program,
                                   install_ / "bin" / program);
    }
    processor_ = install_ / "bin" / PathFromUtf8(ExecutableFileName("stalker_logproc"));
    // Only --secret-key is given here, yet the public key is expected beside the processor as
    // stalker_logproc.pub.
    const Output keygen = RunProgram(
        processor_,
        {"keygen", "--secret-key", (keys_ / "operator.key").string()},
        keys_.path());
    ASSERT_EQ(keygen.exit_code, 0) << keygen.out;
    secret_text_ = ReadBytes(keys_ / "operator.key");
    // The key file must be 65 bytes, and its first 64 must not appear in keygen's output, so the
    // secret never shows up in what the program prints.
    ASSERT_EQ(secret_text_.size(), 65u);
    EXPECT_EQ(keygen.out.find(secret_text_.substr(0, 64)), std::string::npos);
    ASSERT_TRUE(
        std::filesystem::exists(install_ / "bin" / "stalker_logproc.pub"));
  }

  // SignLog writes the bytes under a bare name in the logs folder and signs them there with a
  // fixed stamp, which is why every signature date in these tests is "Дата создания:2011-05-06
  // 07:08:09.123".
  std::filesystem::path SignLog(const std::string& bytes,
                                const std::string& name) {
    WriteBytes(logs_ / name, bytes);
    const Output sign =
        RunProgram(processor_,
                   {"sign", "--secret-key", (keys_ / "operator.key").string(),
                    "--stamp", "2011-05-06 07:08:09.123", name},
                   logs_.path());
    EXPECT_EQ(sign.exit_code, 0) << sign.out;
    return logs_ / name;
  }

  // The hooks send bar updates to the given bar, record each start failure as "command: text", and
  // make pauses return at once so the save job does not wait.
  SignatureJobHooks Hooks(VerificationBar& bar,
                          std::vector<std::string>& failures) {
    SignatureJobHooks hooks;
    hooks.program = processor_.string();
    hooks.on_bar = [&bar](std::uint64_t g, const BarUpdate& u) {
      bar.Apply(g, u);
    };
    hooks.on_start_failure = [&failures](const std::string& c,
                                         const std::string& t) {
      failures.push_back(c + ": " + t);
    };
    hooks.pause = [](std::chrono::milliseconds, std::stop_token) {};
    return hooks;
  }

  // The loading pass and then the verification job, as a load does it.
  BarState LoadAndVerify(const std::filesystem::path& log,
                         std::uint64_t generation,
                         LoadResult* loaded_out = nullptr) {
    // The log is loaded with edition.showgame off.
    LoadRequest request;
    request.path = log;
    request.edition.showgame = false;
    LoadResult loaded = OpenFileLog(request);
    EXPECT_EQ(loaded.status, LoadStatus::kOk) << loaded.message;
    // The bar starts the load under the given generation and is told whether the log is signed;
    // the verification job gets the same generation.
    bar_.BeginLoad(generation, loaded.log.signed_log);
    // Only a signed log runs the verification job; an unsigned one leaves the bar as BeginLoad set
    // it.
    if (loaded.log.signed_log)
      RunVerification(
          {generation, log, loaded.log.signature_date, loaded.log.file_stamp},
          Hooks(bar_, failures_), {});
    if (loaded_out) *loaded_out = std::move(loaded);
    return bar_.State();
  }

  // The folder names contain blanks, so every path handed to the processor and the CLI contains
  // blanks too.
  SigningDir install_{"vigilog install"};
  SigningDir keys_{"vigilog keys"};
  SigningDir logs_{"vigilog server logs"};
  std::filesystem::path processor_;
  std::string secret_text_;
  VerificationBar bar_;
  std::vector<std::string> failures_;
};

// The secret key must be readable by its owner alone: on Windows through a protected DACL with a
// single entry, elsewhere through mode 0600. A second keygen on the same file must fail and leave
// its bytes unchanged.
TEST_F(EndToEnd, SecretKeyFileIsTheOwnersAlone) {
#ifdef _WIN32
  // A protected DACL (nothing inherited) with one entry, the owner's.
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW((keys_ / "operator.key").c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &sd),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  // The result of this call is not checked; if it fails, control stays 0 and the expectation below
  // fails.
  GetSecurityDescriptorControl(sd, &control, &revision);
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  ASSERT_NE(dacl, nullptr);
  EXPECT_EQ(dacl->AceCount, 1);
  // dacl points into the descriptor, so it is not used after the descriptor is freed.
  LocalFree(sd);
#else
  struct stat st {};
  ASSERT_EQ(::stat((keys_ / "operator.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  const Output again =
      RunProgram(processor_,
                 {"keygen", "--secret-key", (keys_ / "operator.key").string(),
                  "--public-key", (keys_ / "other.pub").string()},
                 keys_.path());
  EXPECT_NE(again.exit_code, 0);  // an existing secret key is never replaced
  EXPECT_EQ(ReadBytes(keys_ / "operator.key"), secret_text_);
}

// The signed log loads as authentic with its four kill lines, and a copy saved for the odd nick is
// itself a signed log that verifies as that player's complete copy.
TEST_F(EndToEnd, SignLoadVerifySaveCopyVerifyCopy) {
  const std::filesystem::path log = SignLog(SmallLog(), "server 2011.log");

  LoadResult loaded;
  const BarState authentic = LoadAndVerify(log, 1, &loaded);
  EXPECT_TRUE(loaded.log.signed_log);
  EXPECT_EQ(loaded.log.signature_date, "Дата создания:2011-05-06 07:08:09.123");
  EXPECT_EQ(authentic,
            (BarState{"Лог имеет подпись", StatusImage::kTick, "Лог подлинный",
                      "Дата создания:2011-05-06 07:08:09.123", false}));
  EXPECT_EQ(loaded.log.kill_lines.size(), 4u);
  EXPECT_TRUE(failures_.empty());

  // The signed save of the odd nick's table, to a folder with blanks.
  std::filesystem::create_directories(logs_ / "my reports");
  // Blanks in both the folder and the file name check that the target path is passed through
  // whole.
  const std::filesystem::path target =
      logs_ / "my reports" / "copy of W o l f.txt";
  RunSaveVerificated(
      {1, log, kNick, target, bar_.State().status, bar_.State().date},
      Hooks(bar_, failures_), {});
  EXPECT_EQ(bar_.State(), authentic);  // after the pause, back to the verdict
  ASSERT_TRUE(std::filesystem::exists(target));
  // The folder must hold nothing but the target, so no temporary file may remain after the save.
  for (const auto& entry :
       std::filesystem::directory_iterator(logs_ / "my reports"))
    EXPECT_EQ(entry.path(), target);  // no temporary file left
  // The nick's shell characters must not have created any file: the logs folder holds only the log
  // and the reports folder.
  EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(logs_.path()), {},
                          [](auto&) { return true; }),
            2);  // the log and the reports folder: nothing planted by the nick

  // The copy is a signed log of its own that verifies as this player's
  // complete copy, and loads.
  LoadResult copy;
  // The copy's counts are 5 of the log's 9 lines.
  EXPECT_EQ(
      LoadAndVerify(target, 2, &copy),
      (BarState{"Лог имеет подпись", StatusImage::kTick,
                "Копия лога игрока " + kNick + ": 5 строк из 9, подлинная",
                "Дата создания:2011-05-06 07:08:09.123", false}));
  EXPECT_TRUE(copy.log.signed_log);
  EXPECT_EQ(copy.log.signature_date, loaded.log.signature_date);
  EXPECT_EQ(copy.log.game_build, 3795);
  EXPECT_EQ(copy.log.kill_lines.size(), 3u);  // the three that name the nick
  for (std::string_view line : copy.log.kill_lines)
    EXPECT_NE(line.find(kNick), std::string_view::npos) << line;
}

// A connect line for "--public-key" makes that text a nick of the log; the save must treat it as
// the nick, not as an option, and the resulting copy counts 2 of the now 10 lines.
TEST_F(EndToEnd, NickThatLooksLikeAnOptionIsStillTheNick) {
  const std::filesystem::path log =
      SignLog(SmallLog() + "--public-key connected\r\n", "server.log");
  ASSERT_EQ(LoadAndVerify(log, 1).status, "Лог подлинный");
  const std::filesystem::path target = logs_ / "copy.txt";
  RunSaveVerificated({1, log, "--public-key", target, "Лог подлинный", "x"},
                     Hooks(bar_, failures_), {});
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(LoadAndVerify(target, 2).status,
            "Копия лога игрока --public-key: 2 строки из 10, подлинная");
}

// A copy that leaves out lines of its player, written without the secret key,
// and a copy for a text that is no nick: neither passes.
TEST_F(EndToEnd, CutDownCopiesAreNotAuthentic) {
  // "killed by Raven" is no nick, so its save writes no file; Raven's own copy is written and
  // verifies, but the same copy with its chat line cut out does not.
  const std::filesystem::path log = SignLog(SmallLog(), "server.log");
  ASSERT_EQ(LoadAndVerify(log, 1).status, "Лог подлинный");
  const std::filesystem::path picked = logs_ / "picked.txt";
  RunSaveVerificated({1, log, "killed by Raven", picked, "Лог подлинный", "x"},
                     Hooks(bar_, failures_), {});
  EXPECT_FALSE(std::filesystem::exists(picked));

  const std::filesystem::path target = logs_ / "copy.txt";
  RunSaveVerificated({1, log, "Raven", target, "Лог подлинный", "x"},
                     Hooks(bar_, failures_), {});
  ASSERT_TRUE(std::filesystem::exists(target));
  // Raven's chat line left out: the kept lines no longer fit the proofs.
  std::string bytes = ReadBytes(target);
  // The chat line is converted before searching because the copy file holds Windows-1251 bytes.
  const std::string chat = Utf8ToCp1251("~ Чат: Raven: привет\r\n");
  ASSERT_NE(bytes.find(chat), std::string::npos);
  bytes.erase(bytes.find(chat), chat.size());
  WriteBytes(logs_ / "cut.txt", bytes);
  EXPECT_EQ(LoadAndVerify(logs_ / "cut.txt", 2).status, "Лог не подлинный");

  const std::filesystem::path cli = install_ / "bin" / PathFromUtf8(ExecutableFileName("vigilog-cli"));
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vigilog-cli is not built";
  // For a complete copy, the CLI prints the copy status and the signature date and exits 0; for
  // the cut copy it prints only the failure and exits non-zero.
  Output out = RunProgram(cli, {"verify", target.string()}, logs_.path());
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.out,
            "Копия лога игрока Raven: 6 строк из 9, подлинная\n"
            "Дата создания:2011-05-06 07:08:09.123\n");
  out = RunProgram(cli, {"verify", (logs_ / "cut.txt").string()}, logs_.path());
  EXPECT_NE(out.exit_code, 0);
  EXPECT_EQ(out.out, "Лог не подлинный\n");
}

// A log and a copy signed before per-player lists existed (data/old_format):
// the log is authentic, the copy's completeness is not proven.
TEST_F(EndToEnd, OldFormatCopyIsNotCalledComplete) {
  // VIGILOG_SOURCE_DIR locates the stored fixtures; their public key overwrites the one from SetUp
  // so that the processor checks these files against their own key.
  const std::filesystem::path fixtures =
      std::filesystem::path(VIGILOG_SOURCE_DIR) / "tests" / "signing" / "data" /
      "old_format";
  std::filesystem::copy_file(fixtures / "operator.pub",
                             install_ / "bin" / "stalker_logproc.pub",
                             std::filesystem::copy_options::overwrite_existing);
  for (const char* name : {"original.log", "copy_dog.txt"})
    std::filesystem::copy_file(fixtures / name, logs_ / name);
  EXPECT_EQ(LoadAndVerify(logs_ / "original.log", 1).status, "Лог подлинный");
  // The old copy gets a cross and an empty date, even though the log it came from is authentic.
  EXPECT_EQ(
      LoadAndVerify(logs_ / "copy_dog.txt", 2),
      (BarState{"Лог имеет подпись", StatusImage::kCross,
                "Копия лога: 4 строки из 9, полнота не доказана", "", false}));

  const std::filesystem::path cli = install_ / "bin" / PathFromUtf8(ExecutableFileName("vigilog-cli"));
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vigilog-cli is not built";
  const Output out = RunProgram(
      cli, {"verify", (logs_ / "copy_dog.txt").string()}, logs_.path());
  EXPECT_NE(out.exit_code, 0);
  EXPECT_EQ(out.out, "Копия лога: 4 строки из 9, полнота не доказана\n");
}

// Signing with an absolute path and no --stamp signs the file itself, which then loads as
// authentic.
TEST_F(EndToEnd, SigningInPlaceReplacesTheLog) {
  WriteBytes(logs_ / "in place.log", SmallLog());
  const Output sign =
      RunProgram(processor_,
                 {"sign", "--secret-key", (keys_ / "operator.key").string(),
                  (logs_ / "in place.log").string()},
                 logs_.path());
  ASSERT_EQ(sign.exit_code, 0) << sign.out;
  EXPECT_EQ(LoadAndVerify(logs_ / "in place.log", 1).status, "Лог подлинный");
}

TEST_F(EndToEnd, TamperedLogIsNotAuthenticAndSavesNoCopy) {
  const std::filesystem::path log = SignLog(SmallLog(), "server.log");
  std::string bytes = ReadBytes(log);
  // The replacement has the same eight characters, so only one value in the signed content
  // changes, and that is enough to fail verification and to refuse the save.
  bytes.replace(bytes.find("HIT=0.65"), 8, "HIT=0.35");
  WriteBytes(log, bytes);
  EXPECT_EQ(LoadAndVerify(log, 1),
            (BarState{"Лог имеет подпись", StatusImage::kCross,
                      "Лог не подлинный", "", false}));
  const std::filesystem::path target = logs_ / "copy.txt";
  RunSaveVerificated({1, log, "Raven", target, "Лог подлинный", "x"},
                     Hooks(bar_, failures_), {});
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Without the public key the bar says so and shows the key's path in the date field; a truncated
// key or one with NULs gives the "not readable" status instead, and the CLI reports the same in
// text and in JSON.
TEST_F(EndToEnd, ProcessorWithoutItsPublicKeyVerifiesNothingAndSaysWhy) {
  const std::filesystem::path log = SignLog(SmallLog(), "server.log");
  const std::filesystem::path key = install_ / "bin" / "stalker_logproc.pub";
  const std::string key_text = ReadBytes(key);
  std::filesystem::remove(key);
  EXPECT_EQ(LoadAndVerify(log, 1),
            (BarState{"Лог имеет подпись", StatusImage::kCross,
                      "Нет открытого ключа", key.string(), false}));

  // A key cut short, or not a key at all (bytes with NULs in them), is no
  // key either.
  for (const std::string& garbled :
       {key_text.substr(0, 40), std::string("\xFF\xFE\0\0junk", 8)}) {
    WriteBytes(key, garbled);
    EXPECT_EQ(LoadAndVerify(log, 2),
              (BarState{"Лог имеет подпись", StatusImage::kCross,
                        "Открытый ключ не читается", key.string(), false}));
  }
  // A processor that could not be started would also leave a cross; here it
  // always starts.
  EXPECT_TRUE(failures_.empty()) << ::testing::PrintToString(failures_);

  const std::filesystem::path cli = install_ / "bin" / PathFromUtf8(ExecutableFileName("vigilog-cli"));
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vigilog-cli is not built";
  // The loop left a garbled key behind, so it is removed again for the no-key case.
  std::filesystem::remove(key);
  Output out = RunProgram(cli, {"verify", log.string()}, logs_.path());
  EXPECT_NE(out.exit_code, 0);
  EXPECT_EQ(out.out, "Нет открытого ключа\n" + key.string() + "\n");
  out = RunProgram(cli, {"--json", "verify", log.string()}, logs_.path());
  const auto json = nlohmann::json::parse(out.out);
  EXPECT_EQ(json["status"], "Нет открытого ключа");
  EXPECT_EQ(json["ok"], false);
  EXPECT_EQ(json["public_key"], key.string());
}

// verify exits 0 only when the log is authentic: a connect line inserted into a signed log, or a
// log that was never signed, both exit non-zero.
TEST_F(EndToEnd, CliVerifyExitsZeroOnlyForAnAuthenticLog) {
  const std::filesystem::path cli = install_ / "bin" / PathFromUtf8(ExecutableFileName("vigilog-cli"));
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vigilog-cli is not built";
  const std::filesystem::path log = SignLog(SmallLog(), "server log.log");
  Output out =
      RunProgram(cli, {"--json", "verify", log.string()}, logs_.path());
  EXPECT_EQ(out.exit_code, 0) << out.out;
  const auto json = nlohmann::json::parse(out.out);
  EXPECT_EQ(json["status"], "Лог подлинный");
  EXPECT_EQ(json["ok"], true);
  EXPECT_EQ(json["signature_date"], "Дата создания:2011-05-06 07:08:09.123");

  out = RunProgram(cli, {"verify", log.string()}, logs_.path());
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.out, "Лог подлинный\nДата создания:2011-05-06 07:08:09.123\n");

  std::string bytes = ReadBytes(log);
  // The inserted line goes before the first "Raven connected", inside the signed content.
  bytes.insert(bytes.find("Raven connected"), "Ghost connected\r\n");
  WriteBytes(logs_ / "forged.log", bytes);
  out = RunProgram(cli, {"verify", (logs_ / "forged.log").string()},
                   logs_.path());
  EXPECT_NE(out.exit_code, 0);
  EXPECT_EQ(out.out, "Лог не подлинный\n");

  WriteBytes(logs_ / "plain.log", SmallLog());
  out = RunProgram(cli, {"--json", "verify", (logs_ / "plain.log").string()},
                   logs_.path());
  EXPECT_NE(out.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(out.out)["status"], "Лог не имеет подписи");
}

// A 3000-line signed log from genlog in kill formats 3 and 4, with a fixed seed, is signed, loaded
// and verified; then a copy for its first player is saved, verified and loaded.
TEST_F(EndToEnd, GeneratedSignedLogTakesTheWholeRoad) {
  const std::filesystem::path genlog = BinDir() / PathFromUtf8(ExecutableFileName("genlog"));
  if (!std::filesystem::exists(genlog)) GTEST_SKIP() << "genlog is not built";
  const Output gen =
      RunProgram(genlog,
                 {"--signed", "--dialect", "3,4", "--lines", "3000", "--seed",
                  "7", "-o", (logs_ / "gen.log").string()},
                 logs_.path());
  ASSERT_EQ(gen.exit_code, 0);
  const std::string bytes = ReadBytes(logs_ / "gen.log");
  const std::filesystem::path log = SignLog(bytes, "gen.log");
  LoadResult loaded;
  ASSERT_EQ(LoadAndVerify(log, 1, &loaded).status, "Лог подлинный");
  // These session lines come from the hash tokens in the kill lines.
  ASSERT_FALSE(
      loaded.log.session_lines.empty());  // identity lines from the hash tokens
  ASSERT_FALSE(loaded.log.player_names.empty());
  const std::string nick(loaded.log.player_names.front());
  const std::filesystem::path target = logs_ / "one player.txt";
  RunSaveVerificated(
      {1, log, nick, target, "Лог подлинный", loaded.log.signature_date},
      Hooks(bar_, failures_), {});
  ASSERT_TRUE(std::filesystem::exists(target));
  LoadResult copy;
  // find returning 0 means the status starts with this player's copy text; the counts vary with
  // the generated log and are not checked.
  EXPECT_EQ(LoadAndVerify(target, 2, &copy)
                .status.find("Копия лога игрока " + nick + ": "),
            0u);
  EXPECT_TRUE(bar_.SignatureConfirmed());
  EXPECT_TRUE(copy.log.signed_log);
  // The copy keeps only the kills that name the player, so it holds fewer kill lines than the full
  // log.
  EXPECT_LT(copy.log.kill_lines.size(), loaded.log.kill_lines.size());
}

}  // namespace
}  // namespace vigilog
