// The jobs' verdict on a signed copy, as the processor reports it: a copy
// that proves it is complete names its player and counts, one that cannot
// prove it gets no tick, and a save for a text that is no nick says why.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "signing/signature_jobs.h"
#include "signing/verification_bar.h"
#include "test_util.h"

namespace vigilog {
namespace {

using testing::FakeProcessor;
using testing::SigningDir;
using testing::WriteBytes;

const std::string kDate = "Дата создания:2011-05-06 07:08:09.123";

class CopyVerdict : public ::testing::Test {
 protected:
  SignatureJobHooks Hooks() {
    SignatureJobHooks hooks;
    hooks.program = PathToUtf8(FakeProcessor());
    hooks.on_bar = [this](std::uint64_t g, const BarUpdate& u) {
      bar_.Apply(g, u);
    };
    hooks.pause = [](std::chrono::milliseconds, std::stop_token) {};
    return hooks;
  }
  BarState Verify(const std::string& report) {
    WriteBytes(dir_ / "report.txt", report);
    bar_.BeginLoad(1, true);
    RunVerification({1, dir_ / "copy.txt", kDate}, Hooks(), {});
    return bar_.State();
  }

  SigningDir dir_;
  VerificationBar bar_;
};

TEST_F(CopyVerdict, TheBarNamesWhatWasVerified) {
  const struct {
    const char* report;
    StatusImage image;
    std::string status;
    std::string date;
  } cases[] = {
      {"Verification: Ok!\n", StatusImage::kTick, "Лог подлинный", kDate},
      {"Complete copy: 79 of 301 lines, nick Wolf_77\nVerification: Ok!\n",
       StatusImage::kTick,
       "Копия лога игрока Wolf_77: 79 строк из 301, подлинная", kDate},
      {"Copy: 4 of 9 lines, completeness not proven\nVerification: Ok!\n",
       StatusImage::kCross, "Копия лога: 4 строки из 9, полнота не доказана",
       ""},
      // The verdict decides: a copy line before a failure changes nothing.
      {"Complete copy: 1 of 2 lines, nick a\nVerification: failed - x\n",
       StatusImage::kCross, "Лог не подлинный", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Verify(c.report),
              (BarState{"Лог имеет подпись", c.image, c.status, c.date, false}))
        << c.report;
  }
}

TEST_F(CopyVerdict, ASaveForATextThatIsNoNickSaysSo) {
  const struct {
    const char* report;
    std::string status;
  } cases[] = {
      {"Save log: failed - no such player in the signed log\n",
       "Файл не сохранен: нет такого игрока в подписанном логе"},
      {"Save log: failed - not a signed log\n", "Файл не сохранен"},
  };
  for (const auto& c : cases) {
    WriteBytes(dir_ / "report.txt", c.report);
    std::vector<BarUpdate> updates;
    SignatureJobHooks hooks = Hooks();
    hooks.on_bar = [&updates](std::uint64_t, const BarUpdate& u) {
      updates.push_back(u);
    };
    RunSaveVerificated({1, dir_ / "server.log", "killed by Doc__",
                        dir_ / "x.txt", "Лог подлинный", kDate},
                       hooks, {});
    ASSERT_GE(updates.size(), 2u);
    EXPECT_EQ(updates[1].status, c.status) << c.report;
    EXPECT_EQ(updates[1].image, StatusImage::kCross) << c.report;
  }
}

}  // namespace
}  // namespace vigilog
