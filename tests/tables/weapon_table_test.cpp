// Weapon tables: load and save with their sections and orders, hidden slots,
// shared AP sections, the limit reduction and the shipped tables.
#include "tables/weapon_table.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "tables/ini_file.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A Shadow of Chernobyl file written as the system writes it, with what a
// save must keep: a comment, an unknown section, a weapon title and slots
// 28 to 32 that the grid never shows.
std::string SocFixture() {
  std::string f =
      "; edited by hand\r\n"
      "[par_SoC]\r\n1=K_AP\r\n2=HitPower\r\n3=HitImpulse\r\n"
      "[custom]\r\nnote=keep me\r\n"
      "[wpn_SoC]\r\n";
  for (int i = 1; i <= 32; ++i) {
    std::string name = i == 1 ? "mp_wpn_ak74" : i == 2 ? "mp_wpn_abakan" : i == 30 ? "mp_wpn_hidden" : "";
    f += std::to_string(i) + "=" + name + "\r\n";
  }
  for (const char* s : {"op_AP", "bp_AP", "bp_AP2"}) {
    f += std::string("[") + s + "]\r\n";
    for (int i = 1; i <= 32; ++i) {
      std::string ap;
      if (std::string(s) == "op_AP" && (i == 1 || i == 2)) ap = "0.70";
      if (std::string(s) == "op_AP" && i == 30) ap = "0.50";
      f += std::to_string(i) + "=" + ap + "\r\n";
    }
  }
  f +=
      "[mp_wpn_ak74]\r\nmp_wpn_ak74=\xC0\xCA\xCC-74/2\r\n0.70=0.6885\r\n"
      "[mp_wpn_abakan]\r\n0.70=0.5; 0.765\r\n"
      "[mp_wpn_hidden]\r\n0.50=1,5\r\n"
      "[0.70]\r\nmp_wpn_ak74=133\r\nmp_wpn_abakan=140\r\n"
      "[0.50]\r\nmp_wpn_hidden=99\r\n";
  return f;
}

TEST(WeaponTables, LoadFillsTitlesSlotsAndLimits) {
  TempDir dir;
  WriteBytes(dir / "SSoCu.su", SocFixture());
  const WeaponTables t = LoadWeaponTables(dir.path());
  const WeaponTable& soc = t[Edition::kSoC];
  EXPECT_EQ(soc.cells[0][0], "");
  EXPECT_EQ(soc.cells[0][2], "HitPower");
  EXPECT_EQ(soc.cells[0][4], "");
  EXPECT_EQ(soc.cells[1][0], "mp_wpn_ak74");
  EXPECT_EQ(soc.cells[1][1], "0.70");
  EXPECT_EQ(soc.cells[1][2], "0.6885");
  EXPECT_EQ(soc.cells[1][3], "133");
  // Two weapons with the same AP key: one section, a key per weapon.
  EXPECT_EQ(soc.cells[2][2], "0.5; 0.765");
  EXPECT_EQ(soc.cells[2][3], "140");
  EXPECT_EQ(soc.cells[30][0], "mp_wpn_hidden");
  EXPECT_EQ(soc.cells[30][2], "1,5");
  EXPECT_EQ(soc.cells[3][0], "");
  EXPECT_EQ(soc.cells[3][2], "");
  // Missing files give empty tables.
  for (const auto& row : t[Edition::kCoP].cells) {
    for (const auto& cell : row) EXPECT_EQ(cell, "");
  }
}

TEST(WeaponTables, SaveOfAnUnchangedTableKeepsEveryFileByteForByte) {
  TempDir dir;
  WriteBytes(dir / "SSoCu.su", SocFixture());
  for (Edition e : {Edition::kCS, Edition::kCoP}) {
    fs::copy_file(fs::path(VIGILOG_SOURCE_DIR) / "data" / TableFileName(e), dir / TableFileName(e));
  }
  std::array<std::string, 3> before;
  std::array<fs::file_time_type, 3> times;
  for (Edition e : kTableOrder) {
    before[static_cast<int>(e)] = ReadBytes(dir / TableFileName(e));
    times[static_cast<int>(e)] = fs::last_write_time(dir / TableFileName(e));
  }
  SaveWeaponTables(dir.path(), LoadWeaponTables(dir.path()));
  for (Edition e : kTableOrder) {
    EXPECT_EQ(ReadBytes(dir / TableFileName(e)), before[static_cast<int>(e)]) << TableFileName(e);
    EXPECT_EQ(fs::last_write_time(dir / TableFileName(e)), times[static_cast<int>(e)]);
  }
}

TEST(WeaponTables, AnEditChangesItsLineOnlyAndKeepsTheOldPairEntries) {
  TempDir dir;
  WriteBytes(dir / "SSoCu.su", SocFixture());
  WeaponTables t = LoadWeaponTables(dir.path());
  t[Edition::kSoC].cells[1][2] = "0.7";   // HitPower of ak74 with 0.70
  t[Edition::kSoC].cells[2][1] = "0.80";  // abakan's AP key changes
  SaveWeaponTables(dir.path(), t);
  std::string expected = SocFixture();
  auto replace = [&expected](const std::string& from, const std::string& to) {
    const auto at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("0.70=0.6885", "0.70=0.7");
  replace("[op_AP]\r\n1=0.70\r\n2=0.70", "[op_AP]\r\n1=0.70\r\n2=0.80");
  // The row's limits go under the new key: after the section's last key, or
  // as a new section; the entries of the old key 0.70 stay.
  replace("[mp_wpn_abakan]\r\n0.70=0.5; 0.765\r\n",
          "[mp_wpn_abakan]\r\n0.70=0.5; 0.765\r\n0.80=0.5; 0.765\r\n");
  expected += "[0.80]\r\nmp_wpn_abakan=140\r\n";
  EXPECT_EQ(ReadBytes(dir / "SSoCu.su"), expected);
}

TEST(WeaponTables, AShortFileGainsEmptyNumberedKeysButNoJunkPairEntries) {
  TempDir dir;
  WriteBytes(dir / "SCoPu.su", "[wpn_CoP]\n1=mp_wpn_pm\n[op_AP]\n1=0.50\n2=0.35\n");
  SaveWeaponTables(dir.path(), LoadWeaponTables(dir.path()));
  const IniDocument doc = IniDocument::Parse(ReadBytes(dir / "SCoPu.su"));
  EXPECT_EQ(doc.Find("wpn_CoP", "32"), "");
  EXPECT_EQ(doc.Find("bp_AP2", "32"), "");
  EXPECT_EQ(doc.Find("op_AP", "2"), "0.35");
  EXPECT_EQ(doc.Find("mp_wpn_pm", "0.50"), "");
  EXPECT_EQ(doc.Find("0.50", "mp_wpn_pm"), "");
  // Slot 2 has an AP key but no weapon; slot 1 has no second or third AP key.
  EXPECT_FALSE(doc.HasSection("0.35"));
  const std::string bytes = ReadBytes(dir / "SCoPu.su");
  EXPECT_EQ(bytes.find("[]"), std::string::npos);
  EXPECT_EQ(bytes.find("\n="), std::string::npos);
}

TEST(WeaponTables, ARefusedSaveStopsAtThatFile) {
  TempDir dir;
  WriteBytes(dir / "SCoPu.su", "[wpn_CoP]\n1=mp_wpn_pm\n");
  fs::permissions(dir / "SCoPu.su", fs::perms::owner_read);
  WeaponTables t;
  t[Edition::kCoP].cells[1][0] = "mp_wpn_pm";
  t[Edition::kSoC].cells[1][0] = "mp_wpn_ak74";
  try {
    SaveWeaponTables(dir.path(), t);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "SCoPu.su").string());
  }
  EXPECT_EQ(ReadBytes(dir / "SCoPu.su"), "[wpn_CoP]\n1=mp_wpn_pm\n");
  EXPECT_FALSE(fs::exists(dir / "SCSu.su"));
  EXPECT_FALSE(fs::exists(dir / "SSoCu.su"));
}

TEST(EffectiveLimit, ReducesTheLimitTextAsTheConsumersCompareIt) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"0.55", 0.55},     {"0,55", 0.55},        {"0.5; 0.55", 0.55}, {"0,5; 0,55", 0.55},
      {"0.5;1.55", 1.55},  // typed without the space: still the second number
      {"133", 133.0},     {"", std::nullopt},    {"0..5", std::nullopt},
      {"1,234.5", std::nullopt}, {"0.5; ", std::nullopt}, {"нет данных", std::nullopt},
      {"inf", std::nullopt}, {"0.5; nan", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(EffectiveLimit(c.text), c.value) << c.text;
}

TEST(WeaponTables, EditionsAndNames) {
  EXPECT_EQ(EditionForBuild(3312), Edition::kSoC);
  EXPECT_EQ(EditionForBuild(3795), Edition::kCS);
  EXPECT_EQ(EditionForBuild(3967), Edition::kCoP);
  EXPECT_EQ(EditionForBuild(2947), std::nullopt);
  EXPECT_STREQ(TableFileName(Edition::kCS), "SCSu.su");
  EXPECT_EQ(RowsShown(Edition::kSoC), 27);
  EXPECT_EQ(RowsShown(Edition::kCS), 31);
  EXPECT_EQ(RowsShown(Edition::kCoP), 32);
}

// The shipped tables: every shown row names a weapon, its AP keys have two
// decimals as the logs write them, and every limit is a number.
TEST(ShippedTables, FillTheShownRowsWithWellFormedValues) {
  const WeaponTables t = LoadWeaponTables(fs::path(VIGILOG_SOURCE_DIR) / "data");
  for (Edition e : kTableOrder) {
    const WeaponTable& table = t[e];
    for (int c = 1; c <= 9; ++c) EXPECT_FALSE(table.cells[0][c].empty()) << TableFileName(e);
    for (int r = 1; r <= RowsShown(e); ++r) {
      const auto& row = table.cells[r];
      EXPECT_EQ(row[0].rfind("mp_wpn_", 0), 0u) << TableFileName(e) << " row " << r;
      for (int a = 0; a < 3; ++a) {
        const std::string& ap = row[AmmoKeyColumn(a)];
        if (ap.empty()) continue;
        ASSERT_EQ(ap.size(), 4u) << ap;
        EXPECT_EQ(ap[1], '.') << ap;
        for (int k = 1; k <= 2; ++k) {
          const std::string& limit = row[AmmoKeyColumn(a) + k];
          if (!limit.empty()) {
            EXPECT_TRUE(EffectiveLimit(limit)) << row[0] << " " << limit;
          }
        }
      }
    }
  }
}

TEST(ShippedTables, SurviveALoadSaveCycleUnchanged) {
  TempDir dir;
  for (Edition e : kTableOrder) {
    fs::copy_file(fs::path(VIGILOG_SOURCE_DIR) / "data" / TableFileName(e), dir / TableFileName(e));
  }
  SaveWeaponTables(dir.path(), LoadWeaponTables(dir.path()));
  for (Edition e : kTableOrder) {
    EXPECT_EQ(ReadBytes(dir / TableFileName(e)),
              ReadBytes(fs::path(VIGILOG_SOURCE_DIR) / "data" / TableFileName(e)))
        << TableFileName(e);
  }
}

}  // namespace
}  // namespace vigilog
