// libFuzzer target: the private-profile reader and writer. For any file bytes
//  - reading and writing back unchanged gives the same bytes;
//  - a write is found by the next read of the written bytes, and the value
//    read is the one a read of a file holding that value gives;
//  - every other name keeps the value it had, and a write that stays in the
//    file's encoding replaces one line or adds one or two: every other line
//    keeps its bytes;
//  - a write that is refused changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tables/ini_file.h"
#include "text/cp1251.h"

namespace {

using vigilog::IniDocument;
using vigilog::IniEncoding;
using vigilog::fuzz::Require;

bool SameName(std::string_view a, std::string_view b) { return vigilog::IniNameEqual()(a, b); }

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

struct Line {
  std::string text, ending;
  bool operator==(const Line&) const = default;
};

// The lines of a file as bytes, split at CR LF, LF or a lone CR of `unit`
// bytes (2: UTF-16 little-endian), after the byte-order mark.
std::vector<Line> SplitLines(std::string_view bytes, IniEncoding encoding) {
  std::size_t unit = 1;
  if (encoding == IniEncoding::kUtf8Bom) bytes.remove_prefix(3);
  if (encoding == IniEncoding::kUtf16LeBom) bytes.remove_prefix(2), unit = 2;
  auto at = [&](std::size_t i) -> int {
    if (i + unit > bytes.size() || (unit == 2 && bytes[i + 1] != '\0')) return -1;
    return bytes[i];
  };
  std::vector<Line> lines;
  std::size_t start = 0, i = 0;
  while (i + unit <= bytes.size()) {
    if (at(i) == '\r' || at(i) == '\n') {
      std::size_t end = i + unit;
      if (at(i) == '\r' && at(end) == '\n') end += unit;
      lines.push_back({std::string(bytes.substr(start, i - start)), std::string(bytes.substr(i, end - i))});
      start = i = end;
    } else {
      i += unit;
    }
  }
  if (start < bytes.size()) lines.push_back({std::string(bytes.substr(start)), ""});
  return lines;
}

// A write keeps every line it does not touch: it replaces one line, or adds
// one line (after the section's last key) or two (a new section at the end).
// The line before an added one may gain a line end; nothing else changes.
bool KeepsUntouchedLines(const std::vector<Line>& before, const std::vector<Line>& after) {
  auto same_but_ending = [](const Line& a, const Line& b) { return a == b || (a.ending.empty() && a.text == b.text); };
  if (after.size() == before.size()) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] == after[i] ? 0 : 1;
    return changed <= 1;
  }
  if (after.size() == before.size() + 1) {
    for (std::size_t added = 0; added < after.size(); ++added) {
      bool ok = true;
      for (std::size_t i = 0; i < before.size() && ok; ++i) {
        const Line& now = after[i < added ? i : i + 1];
        ok = i + 1 == added ? same_but_ending(before[i], now) : before[i] == now;
      }
      if (ok) return true;
    }
    return false;
  }
  if (after.size() == before.size() + 2) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (i + 1 == before.size() ? !same_but_ending(before[i], after[i]) : !(before[i] == after[i])) return false;
    }
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(24);
  const std::string key = in.ConsumeRandomLengthString(24);
  const std::string value = in.ConsumeRandomLengthString(64);
  // Other names to look up before and after the write.
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) names.push_back(in.ConsumeRandomLengthString(12));
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  const IniDocument original = IniDocument::Parse(bytes);
  Require(original.Serialize() == bytes, "read and written back unchanged, the bytes are the same");

  IniDocument doc = IniDocument::Parse(bytes);
  const bool written = doc.Set(section, key, value);
  const std::string out = doc.Serialize();
  const IniDocument back = IniDocument::Parse(out);
  Require(back.Serialize() == out, "the written bytes read back unchanged");

  if (!written) {
    Require(out == bytes, "a refused write changes nothing");
    return 0;
  }
  // Valid names only: a write with a name that a read could never find is refused.
  const std::string_view s = Trim(section), k = Trim(key);
  Require(!s.empty() && !k.empty(), "empty names are refused");

  // The value a read gives is the value a read of a fresh file holding it gives.
  std::string flat = value;
  std::replace(flat.begin(), flat.end(), '\r', ' ');
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  const std::string fresh_text = "[x]\r\nk=" + flat + "\r\n";
  const IniDocument fresh = IniDocument::Parse(
      back.encoding() == IniEncoding::kCp1251 ? vigilog::Utf8ToCp1251(fresh_text) : "\xEF\xBB\xBF" + fresh_text);
  const auto expected = fresh.Find("x", "k");
  // A write drops the blanks around the names; a read looks them up as given.
  const auto in_memory = doc.Find(s, k);
  const auto read_back = back.Find(s, k);
  Require(in_memory.has_value() && read_back.has_value(), "a write is found");
  Require(*read_back == *in_memory, "the written bytes read as the document says");
  if (vigilog::IsValidUtf8(flat) && (back.encoding() != IniEncoding::kCp1251 || vigilog::Cp1251ToUtf8(vigilog::Utf8ToCp1251(flat)) == flat)) {
    Require(expected.has_value() && *read_back == *expected, "the value reads as the value written");
  }

  // Every other name keeps its value.
  std::vector<std::string> sections = names, keys = names;
  sections.push_back(section);
  keys.push_back(key);
  for (const std::string& a : sections) {
    for (const std::string& b : keys) {
      if (SameName(Trim(a), s) && SameName(Trim(b), k)) continue;
      Require(back.Find(a, b) == original.Find(a, b), "an untouched name keeps its value");
    }
  }

  // Untouched bytes stay, unless the file had to change its encoding (then
  // every line is the same text in UTF-16). A UTF-16 file cut inside a code
  // unit gets its last unit completed.
  const bool cut_unit = original.encoding() == IniEncoding::kUtf16LeBom && bytes.size() % 2 != 0;
  if (back.encoding() == original.encoding() && !cut_unit) {
    Require(KeepsUntouchedLines(SplitLines(bytes, original.encoding()), SplitLines(out, back.encoding())),
            "a write keeps every line it does not touch");
  }
  return 0;
}
