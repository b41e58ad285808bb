// The cached reader: hash lookups on an unchanged file, a fresh parse after
// any change on disk, and safe use from several threads.
#include "tables/table_store.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace vigilog {
namespace {

using testing::TempDir;
using testing::WriteBytes;

constexpr char kCs[] =
    "[mp_wpn_ak74]\r\nmp_wpn_ak74=\xC0\xCA\xCC-74/2\r\n0.80=0.51912\r\n"
    "[0.80]\r\nmp_wpn_ak74=100\r\n";

TEST(TableStore, LooksUpLimitsAndTitlesWithTheCallersDefaults) {
  TempDir dir;
  WriteBytes(dir / "SCSu.su", kCs);
  const TableStore store(dir.path());
  EXPECT_EQ(store.FilePath(Edition::kCS), dir / "SCSu.su");
  const auto cs = store.Get(Edition::kCS);
  EXPECT_EQ(cs->HitPowerLimit("mp_wpn_ak74", "0.80", ""), "0.51912");
  EXPECT_EQ(cs->HitPowerLimit("MP_WPN_AK74", "0.80", ""), "0.51912");
  EXPECT_EQ(cs->HitImpulseLimit("mp_wpn_ak74", "0.80", "0"), "100");
  EXPECT_EQ(cs->HitPowerLimit("mp_wpn_ak74", "0.38", "нет данных"), "нет данных");
  EXPECT_EQ(cs->HitImpulseLimit("mp_wpn_ak74", "0.38", "0"), "0");
  EXPECT_EQ(cs->HitPowerLimit("", "", "x"), "x");
  EXPECT_EQ(cs->WeaponTitle("mp_wpn_ak74"), "АКМ-74/2");
  EXPECT_EQ(cs->WeaponTitle("mp_wpn_pm"), "mp_wpn_pm");
  // A missing file is an empty table, never null.
  const auto soc = store.Get(Edition::kSoC);
  ASSERT_NE(soc, nullptr);
  EXPECT_EQ(soc->HitPowerLimit("mp_wpn_ak74", "0.80", ""), "");
}

// Each ASCII character as one UTF-16 unit in the given byte order.
std::string Utf16(std::string_view ascii, bool big_endian) {
  std::string out;
  for (char c : ascii) {
    out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

TEST(TableStore, AFileThatHoldsNoReadableTableSaysSo) {
  const std::string table = "[0.80]\r\nmp_wpn_ak74=100\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool unreadable;
    const char* limit;  // of (mp_wpn_ak74, 0.80), "-" when absent
  };
  const Case cases[] = {
      {"Windows-1251", kCs, false, "100"},
      {"UTF-16 with its mark", "\xFF\xFE" + Utf16(table, false), false, "100"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + table, false, "100"},
      {"empty", "", false, "-"},
      {"blank lines", " \r\n\t\r\n", false, "-"},
      {"UTF-16 without its mark", Utf16(table, false), true, "-"},
      {"UTF-16 big-endian", "\xFE\xFF" + Utf16(table, true), true, "-"},
      {"UTF-16 big-endian without its mark", Utf16(table, true), true, "-"},
      {"binary junk", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\x02", 18), true,
       "-"},
      {"text that is no table", "mp_wpn_ak74 100\r\n", true, "-"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "SCSu.su", c.bytes);
    const auto cs = TableStore(dir.path()).Get(Edition::kCS);
    EXPECT_EQ(cs->Unreadable(), c.unreadable) << c.what;
    EXPECT_EQ(cs->HitImpulseLimit("mp_wpn_ak74", "0.80", "-"), c.limit) << c.what;
  }
  // A missing file is an empty table, as before, and nothing to report.
  TempDir dir;
  EXPECT_FALSE(TableStore(dir.path()).Get(Edition::kCS)->Unreadable());
  EXPECT_EQ(UnreadableTableText(Edition::kCS), "Таблица SCSu.su не читается");
}

TEST(TableStore, AnUnchangedFileIsNotParsedAgain) {
  TempDir dir;
  WriteBytes(dir / "SCSu.su", kCs);
  const TableStore store(dir.path());
  EXPECT_EQ(store.Get(Edition::kCS), store.Get(Edition::kCS));
}

TEST(TableStore, AChangeWrittenByAnotherProcessIsSeenByTheNextLookup) {
  TempDir dir;
  WriteBytes(dir / "SCSu.su", kCs);
  const TableStore store(dir.path());
  const auto old_table = store.Get(Edition::kCS);
  // Replaced with the same size (a save of the program).
  std::string edited = kCs;
  edited.replace(edited.find("=100"), 4, "=120");
  ASSERT_TRUE(ReplaceFileAtomically(dir / "SCSu.su", edited, nullptr));
  EXPECT_EQ(store.Get(Edition::kCS)->HitImpulseLimit("mp_wpn_ak74", "0.80", ""), "120");
  // Rewritten in place by an editor.
  WriteBytes(dir / "SCSu.su", std::string(kCs) + "[0.38]\r\nmp_wpn_ak74=7\r\n");
  EXPECT_EQ(store.Get(Edition::kCS)->HitImpulseLimit("mp_wpn_ak74", "0.38", ""), "7");
  // Removed: an empty table.
  std::filesystem::remove(dir / "SCSu.su");
  EXPECT_EQ(store.Get(Edition::kCS)->HitImpulseLimit("mp_wpn_ak74", "0.80", "0"), "0");
  // A table handed out earlier stays as it was for its holder.
  EXPECT_EQ(old_table->HitImpulseLimit("mp_wpn_ak74", "0.80", ""), "100");
}

TEST(TableStore, ServesSeveralThreadsWhileTheFileIsSaved) {
  TempDir dir;
  WriteBytes(dir / "SCoPu.su", "[0.50]\nmp_wpn_pm=70\n");
  const TableStore store(dir.path());
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string v = store.Get(Edition::kCoP)->HitImpulseLimit("mp_wpn_pm", "0.50", "");
        if (v != "70" && v != "71") ++bad;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    ReplaceFileAtomically(dir / "SCoPu.su", i % 2 ? "[0.50]\nmp_wpn_pm=70\n" : "[0.50]\nmp_wpn_pm=71\n",
                          nullptr);
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace vigilog
