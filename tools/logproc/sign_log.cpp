// Signing: header with the creation stamp, the lines unchanged, the trailer.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "nick_roster.h"
#include "operations.h"
#include "platform/process.h"
#include "temp_output.h"

namespace logproc {

// Local wall-clock time to the millisecond, in the shape IsValidStamp accepts. The milliseconds
// are the epoch count modulo 1000, taken from the same `now` as the seconds, so both parts
// describe one instant.
std::string CurrentStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const int ms =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                           now.time_since_epoch())
                           .count() %
                       1000);
  // localtime_s and localtime_r take their arguments in opposite orders, and both fill `tm` here
  // instead of returning a shared static buffer.
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec, ms);
  return buf;
}

// Reads the input twice over the same [0, size). Pass 1 hashes the bytes and gathers the nicks.
// Pass 2 writes the header and the lines to a temporary output and builds the line tree and the
// roster. If both passes did not read the same bytes, nothing is committed. Every failure returns
// before Commit, so `output` is only replaced by a finished, signed file.
bool SignLog(const std::filesystem::path& input,
             const std::filesystem::path& output, const SecretKey& key,
             const std::string& stamp, std::string* error) {
  if (!IsValidStamp(stamp)) {
    if (error) *error = "the stamp must read YYYY-MM-DD hh:mm:ss.zzz";
    return false;
  }
  std::error_code ec;
  // The size is fixed once, so bytes appended while signing are read by neither pass and are not
  // signed.
  const std::uint64_t size = std::filesystem::file_size(input, ec);
  if (ec) {
    if (error) *error = vigilog::PathToUtf8(input) + ": " + ec.message();
    return false;
  }
  LineReader reader;
  if (!reader.Open(input, 0, size, error)) return false;

  std::string_view line;
  const bool any = reader.NextLine(line);
  // A copy, not a view: the first line must outlive the reader's Close and reopen further down.
  std::string first(any ? line : std::string_view());
  if (first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF")) {
    if (error)
      *error =
          "UTF-16 logs cannot be signed; save the log as ANSI or UTF-8 first";
    return false;
  }
  std::string bom;
  // The BOM is taken off the first log line and put back in front of the header. The signed file
  // still starts with it, it belongs to leaf 0, and leaf 1 starts without it.
  if (first.starts_with(kUtf8Bom)) {
    bom = kUtf8Bom;
    first.erase(0, kUtf8Bom.size());
  }
  if (first.find(kHeaderPrefix) != std::string::npos) {
    if (error) *error = "the log is already signed";
    return false;
  }
  // The header ends its line the way the log ends its first line (CR LF when
  // the first line has no end).
  std::string eol = "\r\n";
  // Examples: a first line "abc\n" gives "\n"; a first line "abc" with no terminator keeps "\r\n".
  if (!first.ends_with("\r\n")) {
    if (first.ends_with('\n'))
      eol = "\n";
    else if (first.ends_with('\r'))
      eol = "\r";
  }

  // Pass 1: the log's encoding and nicks, as the loading pass finds them,
  // so that pass 2 can put each line in its players' lists.
  NickGatherer gatherer(!bom.empty());
  ContentHasher seen;  // pass 2 must read the same bytes
  auto gather = [&](std::string_view l) {
    seen.Update(l);
    gatherer.AddLine(l);
  };
  // A first line that was only a BOM is empty once stripped, and is not fed as a line.
  if (any && !first.empty()) gather(first);
  while (reader.NextLine(line)) gather(line);
  if (reader.Failed()) {
    if (error) *error = "read error in " + vigilog::PathToUtf8(input);
    return false;
  }
  const vigilog::LogEncoding encoding = gatherer.Encoding();
  NickRoster roster(gatherer.Nicks());
  reader.Close();
  if (!reader.Open(input, 0, size, error)) return false;
  if (any) reader.NextLine(line);  // the first line, kept above

  TempOutput out;
  if (!out.Create(output, error)) return false;
  TreeBuilder tree;
  ContentHasher content;
  // Each call is one leaf, so the header becomes leaf 0 and each log line one leaf after it.
  auto emit = [&](std::string_view bytes) {
    tree.PushLeaf(bytes);
    content.Update(bytes);
    out.Write(bytes);
  };
  emit(bom + std::string(kHeaderPrefix) + stamp + eol);
  std::string last;  // a final line without terminator gets one
  ContentHasher read;
  std::string decoded;
  auto emit_line = [&](std::string_view l) {
    read.Update(l);
    // tree.Position() before emit is the leaf index this line is about to get, so the roster
    // records the line under that index.
    roster.AddLine(tree.Position(), DecodeLine(l, encoding, decoded));
    // Only the last line can lack a terminator. It is given `eol` so the signed file ends with a
    // complete line. `read` still sees the unchanged bytes, which keeps the comparison with pass 1
    // exact.
    if (l.ends_with('\n') || l.ends_with('\r')) {
      emit(l);
    } else {
      last.assign(l);
      last += eol;
      emit(last);
    }
  };
  if (any && !first.empty()) emit_line(first);
  while (reader.NextLine(line)) emit_line(line);
  if (reader.Failed()) {
    if (error) *error = "read error in " + vigilog::PathToUtf8(input);
    return false;
  }
  if (read.Final() != seen.Final()) {
    if (error) *error = "the log changed while it was being signed";
    return false;
  }

  PublicKey pk;
  // The key id comes from the public half of the signing key, so it matches the key a verifier is
  // given.
  crypto_sign_ed25519_sk_to_pk(pk.data(), key.data());
  FinalLine final_line;
  final_line.kind = SignedKind::kFull;
  final_line.leaf_count = tree.Position();
  final_line.key_id = KeyIdOf(pk);
  final_line.content_hash = content.Final();
  // The signed root combines the line tree and the per-player roster, so both are covered by the
  // signature.
  final_line.root = SignedRootOf(tree.Root(), roster.Root());
  const std::string message = SignedMessage(final_line);
  crypto_sign_detached(final_line.signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), key.data());
  out.Write(EncodeFinalLine(final_line));
  // Closing before Commit matters when `output` names the input file.
  reader.Close();  // the output may replace the input
  return out.Commit(error);
}

}  // namespace logproc
