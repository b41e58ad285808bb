// libFuzzer target: arbitrary bytes through decoding, line indexing, the line
// grammar and the extractors in memory, then through the whole loading pass
// on a file that holds them. Any crash, sanitizer report or broken invariant
// (invalid UTF-8 out of the decoder, a view outside its buffer, one thread
// and two threads disagreeing) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "log/decode.h"
#include "log/extractors.h"
#include "log/grammar.h"
#include "log/open_file_log.h"
#include "reference_extractors.h"
#include "text/cp1251.h"

namespace {

// Prints which invariant broke and aborts, so libFuzzer counts the input as a crash and keeps it.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// True when `part` lies wholly within the bytes of `whole`, judged by address, not content. An
// empty view passes wherever it points, so an extractor's empty result never fails the check.
bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// Built once, on the first call. The process id in the name gives each fuzzing process its own
// file when several run side by side.
const std::filesystem::path& TempLog() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vigilog_fuzz_" + std::to_string(::getpid()) + ".log");
  return path;
}

// False if the open fails, if not every byte is written, or if the close fails. The close is
// checked too, since it flushes what the stream still buffers.
bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Decodes the bytes to UTF-8 and indexes their lines. For each line, it checks the index and
// checks that every view the classifier, extractors and scanners return points into that line.
void CheckInMemory(std::string_view bytes) {
  const vigilog::LogText text = vigilog::MakeLogText(bytes);
  Require(vigilog::IsValidUtf8(text.utf8), "decoded text is valid UTF-8");
  const vigilog::DecodedShape shape = vigilog::MeasureDecoded(bytes);
  // Only a measure that calls itself sure must match the decoded byte count and line count
  // exactly. An unsure one may differ.
  Require(!shape.sure || (shape.bytes == text.utf8.size() && shape.lines == text.LineCount()),
          "the measure of the bytes is that of their decoding");
  const std::string_view all(text.utf8);
  for (std::size_t i = 0; i < text.LineCount(); ++i) {
    Require(text.LineStart(i) <= text.LineEnd(i) && text.LineEnd(i) <= all.size(), "line inside the buffer");
    Require(i == 0 || text.LineEnd(i - 1) <= text.LineStart(i), "lines in order");
    Require(text.LineOfOffset(text.LineStart(i)) == i, "a line's first byte is its own");
    const std::string_view line = text.Line(i);
    Require(line.find_first_of("\r\n") == std::string_view::npos, "no line end inside a line");
    const vigilog::LineClass c = vigilog::ClassifyLine(line);
    for (std::string_view v : {c.hit_line, c.him_line, c.dst_line, c.line}) Require(Inside(v, line), "class view inside line");
    // Tries each dialect from 1 to 5, the non-zero KillFormat values that CheckStore accepts.
    for (int dialect = 1; dialect <= 5; ++dialect) {
      Require(Inside(vigilog::ExtractKiller(line, dialect), line), "killer inside line");
      Require(Inside(vigilog::ScanKiller(line, dialect), line), "scan killer inside line");
    }
    for (std::string_view v :
         {vigilog::ExtractConnectNick(line), vigilog::ExtractVictim(line), vigilog::ExtractWeapon(line),
          vigilog::ExtractHT(line), vigilog::ExtractBT(line), vigilog::ExtractHitPower(line),
          vigilog::ExtractArmourPiercing(line), vigilog::ExtractHitImpulse(line), vigilog::ScanVictim(line),
          vigilog::ScanWeapon(line), vigilog::ScanHitPowerValue(line), vigilog::ScanArmourPiercingValue(line),
          vigilog::ScanHitImpulseValue(line), vigilog::SessionNick(line), vigilog::SessionId(line),
          vigilog::SessionHash(line), vigilog::SessionIp(line), vigilog::SessionPing(line),
          vigilog::HashToken(line), vigilog::SignatureStamp(line)}) {
      Require(Inside(v, line), "field inside line");
    }
    (void)vigilog::IsCompositeShot(vigilog::ExtractHitPower(line), vigilog::ExtractWeapon(line), true);
    // The hand-written scanners give the match of their patterns, at the same
    // place. The engine gives up on pathological lines; those prove nothing.
    if (line.size() <= 4096) {
      // Each pair holds a hand-written scanner and a reference built from its pattern. They must
      // return the same text, and a non-empty match must start at the same address unless it is
      // not a view into the line.
      for (const vigilog::reference::Pair& p : vigilog::reference::Pairs()) {
        const std::string_view fast = p.fast(line), slow = p.slow(line);
        Require(fast == slow && (fast.empty() || fast.data() == slow.data() || !Inside(fast, line)),
                "hand-written scanner agrees with its pattern");
      }
    }
    (void)vigilog::ParseBuildLine(line);
  }
}

// Every load uses the same options and differs only in thread count, so a one-thread and a
// two-thread run of one file are comparable.
vigilog::LoadResult Load(int threads) {
  vigilog::LoadRequest request;
  request.path = TempLog();
  request.edition.showgame = false;
  request.edition.defcs = true;
  request.hlhit = true;
  request.collation_locale = "ru_RU";
  request.threads = threads;
  return vigilog::OpenFileLog(request);
}

// Holds for any successful load: stored lines are views into the loaded buffer. When KillFormat is
// recognised, ListName is a header entry plus one entry per nick. When it is 0, both lists hold
// only one entry.
void CheckStore(const vigilog::LoadResult& r) {
  Require(r.status == vigilog::LoadStatus::kOk, "a readable .log file loads");
  const vigilog::ParsedLog& log = r.log;
  Require(log.buffer != nullptr, "store holds its text");
  const std::string_view all(log.buffer->utf8);
  for (const auto* store : {&log.kill_lines, &log.chat_lines, &log.ban_lines, &log.special_kill_lines})
    for (std::string_view v : *store) Require(Inside(v, all), "stored line inside the buffer");
  for (std::string_view v : log.player_names) Require(!v.empty(), "no empty nick in PlayerNames");
  Require(log.kill_format >= 0 && log.kill_format <= 5, "KillFormat 0 to 5");
  if (log.kill_format != 0) {
    Require(r.list_name.size() == log.player_names.size() + 1, "ListName is header plus PlayerNames");
  } else {
    Require(r.list_name.size() == 1 && r.list_name2.size() == 1, "unknown controller alone");
  }
}

// Both loads read the same file, so every field listed here must agree. This includes
// session_lines, which CheckStore does not inspect.
bool SameStore(const vigilog::ParsedLog& a, const vigilog::ParsedLog& b) {
  return a.kill_lines == b.kill_lines && a.session_lines == b.session_lines && a.chat_lines == b.chat_lines &&
         a.ban_lines == b.ban_lines && a.special_kill_lines == b.special_kill_lines &&
         a.player_names == b.player_names && a.kill_format == b.kill_format && a.game_build == b.game_build &&
         a.signed_log == b.signed_log && a.signature_date == b.signature_date;
}

}  // namespace

// Checks in memory first, then loads from a file. A failed write only skips the file part and is
// not a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckInMemory(bytes);

  if (!WriteFile(TempLog(), bytes)) return 0;
  const vigilog::LoadResult loaded = Load(1);
  CheckStore(loaded);
  // The loading pass must decode the file exactly as MakeLogText decodes the same bytes in memory.
  Require(std::string_view(loaded.log.buffer->utf8) == std::string_view(vigilog::MakeLogText(bytes).utf8),
          "the file reads as its bytes decode");

  // Now and then the input, repeated past the size at which the pass splits
  // the work in two, must give the same store on one thread and on two.
  if (size >= 16 && data[0] == 0xA5) {
    // Repeats the input without its first byte, which only selects this branch, until the text
    // passes 1 MiB plus 4096 bytes. Each append adds at least 15 bytes, so the loop ends; a
    // 16-byte input needs 70179 appends, giving 1052685 bytes.
    std::string big;
    while (big.size() < (std::size_t{1} << 20) + 4096) big.append(bytes.substr(1));
    if (!WriteFile(TempLog(), big)) return 0;
    const vigilog::LoadResult one = Load(1);
    const vigilog::LoadResult two = Load(2);
    CheckStore(one);
    CheckStore(two);
    Require(std::string_view(one.log.buffer->utf8) == std::string_view(vigilog::MakeLogText(big).utf8),
            "the file reads as its bytes decode");
    // The two loads read one file, so any difference can only come from splitting the work across
    // threads.
    Require(SameStore(one.log, two.log), "one thread and two threads give the same store");
  }
  return 0;
}
