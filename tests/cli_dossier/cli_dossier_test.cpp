// vigilog-cli dossier end to end: the loading pass, BuildDossier and
// FindIdentityMatches on a small log, in JSON and text.
#include <nlohmann/json.hpp>

#include "support/cli_test.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

class CliDossierTest : public testing::CliTest {};

// Raven alone uses kHashA, while Wolf_77 and Bob share kHashB, so Bob's dossier finds a hash
// match.
const std::string kHashA = "0123456789abcdef0123456789abcdef";
const std::string kHashB = "fedcba9876543210fedcba9876543210";

// Raven has two identity lines with pings 40 and 60, and Bob shares Raven's IP. Wolf_77's IP
// merely contains Raven's as a substring. Bobby's name starts with Bob, so the dossier must match
// nicks whole.
std::string ServerLog() {
  return Utf8ToCp1251(
      "'xrCore' build 3795, Sep 16 2008\r\n"
      "# srv: # - Wolf_77 killed by Raven from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 "
      "AP=0.10 HIM=1.00\r\n"
      "Bob killed by Raven from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
      "HIM=1.00\r\n"
      "Raven killed by Bobby from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
      "HIM=1.00\r\n"
      "(name: Raven), (session id: 51), (hash: " +
      kHashA +
      "), (ip: 1.2.3.4), (ping: 40)\r\n"
      "(name: Raven), (session id: 51), (hash: " +
      kHashA +
      "), (ip: 1.2.3.4), (ping: 60)\r\n"
      "(name: Wolf_77), (session id: 52), (hash: " +
      kHashB +
      "), (ip: 11.2.3.45), (ping: 9)\r\n"
      "(name: Bob), (session id: 53), (hash: " +
      kHashB +
      "), (ip: 1.2.3.4), (ping: 9)\r\n"
      "Bobby killed Wolf_77 в голову\r\n"
      "Raven killed Wolf_77 в голову\r\n"
      "# Player [Raven] banned by admin Client Raven (1.2.3.4)\r\n");
}

// ordered_json keeps the keys in the order the CLI printed them, so the key order is checked as
// well as the values.
TEST_F(CliDossierTest, DossierJson) {
  const auto log = Write("server.log", ServerLog());
  const auto r = Cli({"--json", "dossier", log.string(), "Raven"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "nick", "hash", "ip", "session_id", "ping",
                      "first_counter_caption", "first_counter", "deaths",
                      "head_shots", "eye_shots", "knife_kills", "grenade_kills",
                      "bleeding_deaths", "anomaly_deaths", "suicides",
                      "identity_text", "matches"}));
  EXPECT_EQ(doc["nick"], "Raven");
  EXPECT_EQ(doc["hash"], kHashA);
  EXPECT_EQ(doc["ip"], "1.2.3.4");
  EXPECT_EQ(doc["session_id"], "51");
  // The pings 40 and 60 give the range and the average (40 + 60) / 2 = 50.
  EXPECT_EQ(doc["ping"], "от 40 до 60 (средн. 50)");
  EXPECT_EQ(doc["first_counter_caption"], "Убийств:");
  // Raven's two kills are of Wolf_77 (the line after the "# srv: # - " prefix) and of Bob; the one
  // death is by Bobby.
  EXPECT_EQ(doc["first_counter"], "2");
  EXPECT_EQ(doc["deaths"], "1");
  EXPECT_EQ(doc["head_shots"], "1");
  EXPECT_EQ(doc["identity_text"],
            nlohmann::ordered_json::array(
                {"(name: Raven), (session id: 51), (hash: " + kHashA +
                     "), (ip: 1.2.3.4), (ping: 40)",
                 "(name: Raven), (session id: 51), (hash: " + kHashA +
                     "), (ip: 1.2.3.4), (ping: 60)",
                 "Client Raven (1.2.3.4)"}));
  // Bob connected from 1.2.3.4; Wolf_77's 11.2.3.45 merely contains it.
  EXPECT_EQ(doc["matches"], nlohmann::ordered_json::array({"Bob"}));

  // Bob's own dossier lists Raven (same IP) and Wolf_77 (same hash).
  const auto bob = nlohmann::json::parse(
      Cli({"--json", "dossier", log.string(), "Bob"}).out);
  // Bob matches Raven by the shared IP and Wolf_77 by the shared hash.
  EXPECT_EQ(bob["matches"].size(), 2u);
  EXPECT_EQ(bob["head_shots"], "0");  // «Bobby»'s head shot is not Bob's
}

// An unknown nick is not an error: every counter is 0 and every identity field says "нет данных".
TEST_F(CliDossierTest, DossierText) {
  const auto log = Write("server.log", ServerLog());
  const auto r = Cli({"dossier", log.string(), "Nobody"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Ник: Nobody\n"
            "Хэш: нет данных\n"
            "IP: нет данных\n"
            "ID сессии: нет данных\n"
            "Пинг: нет данных\n"
            "Убийств: 0\n"
            "Смертей: 0\n"
            "В голову: 0\n"
            "В глаз: 0\n"
            "Ножом: 0\n"
            "Гранатой: 0\n"
            "От потери крови: 0\n"
            "От аномалий: 0\n"
            "Самоубийств: 0\n"
            "\n"
            "Данные игрока:\n"
            "  Игрок не попал в listplayers\n"
            "\n"
            "Совпадение хэша или IP с другими никами:\n"
            "  нет совпадений\n");
}

// The upper-case .TXT extension and a missing file both exit with 1, and a call without the nick
// is wrong usage with 2.
TEST_F(CliDossierTest, DossierExitStatuses) {
  EXPECT_EQ(
      Cli({"dossier", Write("report.TXT", "x\n").string(), "Raven"}).status, 1);
  EXPECT_EQ(Cli({"dossier", (dir_ / "missing.log").string(), "Raven"}).status,
            1);
  EXPECT_EQ(Cli({"dossier", Write("a.log", "x\n").string()}).status, 2);
}

}  // namespace
}  // namespace vigilog
