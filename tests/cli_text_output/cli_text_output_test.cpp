// The text output of vigilog-cli over nicks that carry terminal commands:
// every command writes a nick's control characters as escapes, so that a
// player can neither clear nor retitle the administrator's terminal, nor
// forge lines of the output. JSON escapes them by itself.
#include <nlohmann/json.hpp>

#include "support/cli_test.h"

namespace vigilog {
namespace {

// ESC [ 2 J clears the screen, BEL rings, U+009B is the one-byte form of
// ESC [ in many terminals.
const std::string kNick =
    "Ev\x1b[2J\x07il\xC2\x9B"
    "6n";
const std::string kEscaped = "Ev\\x1b[2J\\x07il\\u009b6n";

class CliTextOutput : public testing::CliTest {
 protected:
  std::filesystem::path HostileLog() {
    return Write("server.log",
                 "\xEF\xBB\xBF'xrCore' build 3795, Sep 16 2008\r\n"
                 "Raven killed by " +
                     kNick +
                     " from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=50.00\r\n"
                     "~ Чат: " +
                     kNick +
                     " : hi\tthere\r\n"
                     "(name: " +
                     kNick +
                     "), (session id: 51), (hash: "
                     "0123456789abcdef0123456789abcdef), (ip: 1.2.3.4), "
                     "(ping: 40)\r\n");
  }
};

bool HasRawControls(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < out.size() &&
        static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(out[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

TEST_F(CliTextOutput, EveryCommandEscapesTheNicksControlCharacters) {
  const std::string log = HostileLog().string();
  const std::vector<std::vector<std::string>> commands = {
      {"info", log},
      {"scan", log},
      {"table", log, "--all", "--mode", "all"},
      {"dossier", log, kNick},
      {"chat", log},
  };
  for (const auto& args : commands) {
    const testing::CliRun r = Cli(args);
    ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
    EXPECT_FALSE(HasRawControls(r.out)) << args[0] << ":\n" << r.out;
    EXPECT_NE(r.out.find(kEscaped), std::string::npos) << args[0] << ":\n"
                                                       << r.out;
  }
  // A tab inside a value is not a column break.
  EXPECT_NE(Cli({"chat", log}).out.find(" hi\\tthere"), std::string::npos);
}

TEST_F(CliTextOutput, JsonKeepsTheNickAsItIs) {
  const testing::CliRun r = Cli({"--json", "info", HostileLog().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find_first_of("\x1b\x07"), std::string::npos) << r.out;
  const auto players = nlohmann::json::parse(r.out)["players"];
  EXPECT_NE(std::find(players.begin(), players.end(), kNick), players.end())
      << r.out;
}

}  // namespace
}  // namespace vigilog
