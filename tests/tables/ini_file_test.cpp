// The private-profile semantics: what a read finds and what a write changes.
#include "tables/ini_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// One parse-and-lookup case: the raw file bytes, the section and key asked for, and what Find must
// return. The name becomes the test's suffix through the instantiation's name generator, so each
// name must be a unique identifier.
struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nullopt: absent (the default counts)
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

// Parses the case's bytes and looks the pair up. A present value must match byte for byte, and an
// empty string counts as present, so it is not the same as nullopt.
TEST_P(IniRead, FindsWhatWindowsFinds) {
  const ReadCase& c = GetParam();
  const IniDocument doc = IniDocument::Parse(c.file);
  const auto v = doc.Find(c.section, c.key);
  if (c.expected) {
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, *c.expected);
  } else {
    // The streamed *v is evaluated only when the expectation fails, which is exactly when v holds
    // a value, so it prints the unexpected value safely.
    EXPECT_FALSE(v.has_value()) << *v;
  }
}

// Each case pins one rule. For example, only_one_pair_dropped reads k=""x"" as "x" with its
// quotes, because one outer pair of matching quotes goes. In second_section_never_searched, the
// [S] section folds to the same name as [s], yet only the first is searched, so b is absent. The
// UTF-16 case builds its std::string with an explicit length of 18 because the bytes hold NULs,
// and a plain literal would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"names_fold_ascii_case", "[Options]\r\nHlHit=1\r\n", "options", "HLHIT", "1"},
        ReadCase{"blanks_around_names_and_value", " [ my sec ] \n\t key a  =  v a l \t\n",
                 "my sec", "key a", "v a l"},
        ReadCase{"value_after_first_equals", "[s]\nk=a=b\n", "s", "k", "a=b"},
        ReadCase{"double_quotes_dropped", "[s]\nk= \"double\" \n", "s", "k", "double"},
        ReadCase{"single_quotes_dropped", "[s]\nk='single'\n", "s", "k", "single"},
        ReadCase{"mixed_quotes_kept", "[s]\nk=\"mixed'\n", "s", "k", "\"mixed'"},
        ReadCase{"lone_quote_kept", "[s]\nk=\"\n", "s", "k", "\""},
        ReadCase{"only_one_pair_dropped", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
        ReadCase{"empty_value_is_not_the_default", "[s]\nk=   \n", "s", "k", ""},
        ReadCase{"first_section_wins", "[s]\na=1\n[s]\na=2\nb=3\n", "s", "a", "1"},
        ReadCase{"second_section_never_searched", "[s]\na=1\n[S]\nb=3\n", "s", "b", std::nullopt},
        ReadCase{"first_key_wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        ReadCase{"comment_never_matches", "[s]\n;k=1\n  ;k=2\nk=3\n", "s", "k", "3"},
        ReadCase{"hash_is_an_ordinary_key", "[s]\n#k=1\n", "s", "#k", "1"},
        ReadCase{"semicolon_inside_value_kept", "[s]\nk=0.5; 0.55\n", "s", "k", "0.5; 0.55"},
        ReadCase{"line_without_equals_is_no_key", "[s]\nk\nk=2\n", "s", "k", "2"},
        ReadCase{"keys_before_first_section_unreachable", "k=1\n[s]\n", "s", "k", std::nullopt},
        ReadCase{"unclosed_bracket_opens_section", "[D\nk=1\n", "D", "k", "1"},
        ReadCase{"text_after_bracket_ignored", "[A] junk\nk=1\n", "A", "k", "1"},
        ReadCase{"lone_cr_ends_lines", "[s]\rk=1\rj=2", "s", "j", "2"},
        ReadCase{"crlf_and_no_final_end", "[s]\r\nk=1\r\nj=2", "s", "j", "2"},
        ReadCase{"empty_names_never_match", "[s]\n=1\n", "s", "", std::nullopt},
        ReadCase{"cp1251_by_default", "[par_SoC]\n1=\xCE\xF0\xF3\xE6\xE8\xE5\n", "par_SoC", "1",
                 "Оружие"},
        ReadCase{"utf8_mark_read_as_utf8", "\xEF\xBB\xBF[s]\nk=Оружие\n", "s", "k", "Оружие"},
        ReadCase{"utf16_with_mark", std::string("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\x1E\x04", 18),
                 "s", "k", "О"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniRead, AValueIsCutTo2047Characters) {
  const std::string cyr(3000, '\xC0');  // 3000 Cyrillic letters, two bytes each in UTF-8
  const IniDocument doc = IniDocument::Parse("[s]\nk=" + cyr + "\n");
  // The cut counts characters, not bytes: 2047 letters at two UTF-8 bytes each give 4094 bytes.
  EXPECT_EQ(doc.Find("s", "k")->size(), 2047u * 2);
  const IniDocument ascii = IniDocument::Parse("[s]\nk=" + std::string(2047, 'x') + "\n");
  // A value of exactly 2047 characters comes back whole, so the limit keeps 2047 rather than 2046.
  EXPECT_EQ(ascii.Find("s", "k")->size(), 2047u);
}

// One write case: the bytes before Set, the section, key and value written, and the exact bytes
// Serialize must produce afterwards.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// Compares the serialised bytes exactly, then checks that Find agrees between the edited document
// and a fresh parse of its own bytes. This means the in-memory state cannot drift from what would
// land on disk.
TEST_P(IniWrite, EditsInPlaceKeepingEveryOtherByte) {
  const WriteCase& c = GetParam();
  IniDocument doc = IniDocument::Parse(c.before);
  doc.Set(c.section, c.key, c.value);
  EXPECT_EQ(doc.Serialize(), c.after);
  // What was written reads back, also from the bytes.
  EXPECT_EQ(IniDocument::Parse(doc.Serialize()).Find(c.section, c.key), doc.Find(c.section, c.key));
}

// In replace_keeps_spelling_and_other_lines, the line "  Key = old ;x" becomes "Key=new" plus
// CRLF. The stored key spelling stays, the blanks and trailing text go, and only the rewritten
// line gets CRLF while the others keep LF. Also, the value "x\r\n[MainForm]" has its CR and LF
// turned into two spaces. In new_file, the names are trimmed but the value keeps its blanks. A key
// starting with '[' writes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"replace_keeps_spelling_and_other_lines", "; top\n[S]\n  Key = old ;x\n\nz=1\n",
                  "s", "key", "new", "; top\n[S]\nKey=new\r\n\nz=1\n"},
        WriteCase{"new_key_after_last_key_line", "[a]\nx=1\n\n; c\n[b]\ny=2\n", "a", "k", "v",
                  "[a]\nx=1\nk=v\r\n\n; c\n[b]\ny=2\n"},
        WriteCase{"new_key_in_empty_section", "[a]\n\n[b]\n", "a", "k", "v",
                  "[a]\nk=v\r\n\n[b]\n"},
        WriteCase{"new_key_into_first_of_two_sections", "[a]\nx=1\n[a]\ny=2\n", "A", "k", "v",
                  "[a]\nx=1\nk=v\r\n[a]\ny=2\n"},
        WriteCase{"new_key_after_unterminated_last_line", "[a]\nx=1", "a", "k", "v",
                  "[a]\nx=1\r\nk=v\r\n"},
        WriteCase{"new_section_at_end", "[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\r\nk=v\r\n"},
        WriteCase{"new_section_after_unterminated_line", "[a]\nx=1", "b", "k", "v",
                  "[a]\nx=1\r\n[b]\r\nk=v\r\n"},
        WriteCase{"new_file", "", " b ", " k ", " v ", "[b]\r\nk= v \r\n"},
        WriteCase{"same_value_changes_nothing", "[a]\nk = v  \n", "a", "K", "v", "[a]\nk = v  \n"},
        WriteCase{"empty_value_written", "[a]\nk=v\n", "a", "k", "", "[a]\nk=\r\n"},
        WriteCase{"empty_names_write_nothing", "[a]\n", "a", "", "v", "[a]\n"},
        WriteCase{"line_break_in_value_cannot_forge_keys", "", "options", "log", "x\r\n[MainForm]",
                  "[options]\r\nlog=x  [MainForm]\r\n"},
        WriteCase{"key_that_would_read_as_section_refused", "", "s", "[x", "v", ""},
        WriteCase{"cp1251_text_stays_cp1251", "[s]\n", "s", "1", "Оружие",
                  "[s]\n1=\xCE\xF0\xF3\xE6\xE8\xE5\r\n"},
        WriteCase{"utf8_mark_kept", "\xEF\xBB\xBF[s]\n", "s", "k", "ё",
                  "\xEF\xBB\xBF[s]\nk=ё\r\n"},
        // Bytes that are not UTF-8 are written as U+FFFD, and read so at once.
        WriteCase{"broken_utf8_value_reads_as_written", "", "s", "k", "a\xFF",
                  std::string("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0a\0\xFD\xFF\r\0\n\0", 24)},
        WriteCase{"broken_utf8_name_refused", "[s]\n", "s", "k\xFF", "v", "[s]\n"},
        WriteCase{"utf16_written_as_utf16", std::string("\xFF\xFE[\0s\0]\0", 8), "s", "k", "v",
                  std::string("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22)}),
    [](const auto& info) { return std::string(info.param.name); });

// The 19-byte length leaves one byte after the last whole two-byte unit, so the file ends inside a
// unit.
TEST(IniWrite, AUtf16FileCutInsideAUnitKeepsTheValueOfItsLastLine) {
  // The last key's value ends in a lone byte, which reads as U+FFFD. A write
  // after it must not turn that into another character.
  const std::string cut("\xFF\xFE[\0s\0]\0\r\0\n\0b\0=\0\x1E\x04\xEF", 19);
  IniDocument doc = IniDocument::Parse(cut);
  const std::string before(*doc.Find("s", "b"));
  EXPECT_EQ(before, "О\uFFFD");
  // Set reports success with true. back is parsed from the serialised bytes, so b's value as it
  // would be stored is compared with the value read before the edit.
  ASSERT_TRUE(doc.Set("s", "v", "a"));
  const IniDocument back = IniDocument::Parse(doc.Serialize());
  EXPECT_EQ(back.Find("s", "b"), before);
  EXPECT_EQ(back.Find("s", "v"), "a");
}

// The file starts as single-byte text. A value holding characters with no CP1251 form switches the
// whole document to UTF-16 with a mark, and encoding() shows this right after Set. The old key and
// the new key must both read back from the serialised bytes.
TEST(IniWrite, TextBeyondCp1251SwitchesTheFileToUtf16InsteadOfLosingIt) {
  IniDocument doc = IniDocument::Parse("; \xCA\n[options]\nlog=a\n");
  doc.Set("options", "recentfile", "/logs/日本.log");
  EXPECT_EQ(doc.encoding(), IniEncoding::kUtf16LeBom);
  const IniDocument back = IniDocument::Parse(doc.Serialize());
  EXPECT_EQ(back.Find("options", "recentfile"), "/logs/日本.log");
  EXPECT_EQ(back.Find("options", "log"), "a");
  // The untouched comment keeps its text (now in UTF-16).
  EXPECT_NE(doc.Serialize().find(std::string("\x1A\x04", 2)), std::string::npos);
}

// The Set matches the stored value despite the blanks around '=' in the file. The equal
// last_write_time shows Commit did not rewrite the file at all, not merely that it wrote identical
// bytes.
TEST(IniFile, ACommitThatChangesNothingLeavesTheFileUntouched) {
  TempDir dir;
  const fs::path file = dir / "options.ini";
  WriteBytes(file, "[options]\nhlhit = 1\n");
  const auto before = fs::last_write_time(file);
  IniFile ini(file);
  ini.doc().Set("options", "hlhit", "1");
  ini.Commit();
  EXPECT_EQ(fs::last_write_time(file), before);
  EXPECT_EQ(ReadBytes(file), "[options]\nhlhit = 1\n");
  // Nothing written to a missing file creates no file.
  IniFile none(dir / "none.ini");
  none.Commit();
  EXPECT_FALSE(fs::exists(dir / "none.ini"));
}

// Owner-read-only permission makes Commit fail. The failure arrives as IniWriteError whose text
// names the full path, and the file keeps its original bytes.
TEST(IniFile, ARefusedWriteRaisesTheMessageAndKeepsTheFile) {
  TempDir dir;
  const fs::path file = dir / "SCoPu.su";
  WriteBytes(file, "[wpn_CoP]\n1=mp_wpn_ak74\n");
  fs::permissions(file, fs::perms::owner_read);
  IniFile ini(file);
  ini.doc().Set("wpn_CoP", "1", "mp_wpn_abakan");
  try {
    ini.Commit();
    // Reached only if Commit returns normally instead of throwing.
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  EXPECT_EQ(ReadBytes(file), "[wpn_CoP]\n1=mp_wpn_ak74\n");
}

// A directory at the file's path loads as an empty document. Commit must still throw rather than
// put a file in the directory's place.
TEST(IniFile, AnExistingFileThatCannotBeReadIsNeverOverwritten) {
  TempDir dir;
  fs::create_directory(dir / "options.ini");  // exists, cannot be read as a file
  IniFile ini(dir / "options.ini");
  EXPECT_FALSE(ini.doc().HasSection("options"));
  ini.doc().Set("options", "k", "v");
  EXPECT_THROW(ini.Commit(), IniWriteError);
  EXPECT_TRUE(fs::is_directory(dir / "options.ini"));
}

}  // namespace
}  // namespace vigilog
