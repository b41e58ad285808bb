// Encoding and decoding of the signed-log header and trailer lines.
#include "signed_format.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "hex.h"

namespace logproc {

namespace {

constexpr std::array<unsigned char, 8> kMagic = {0x56, 0x4c, 0x47, 0x53,
                                                 0x49, 0x47, 0x00, 0x01};
// Field sizes in encoding order: magic, kind, leaf count, key id, proof bytes, content hash, root,
// signature. That is 161 bytes.
constexpr std::size_t kFinalBytes = 8 + 1 + 8 + 8 + 8 + 32 + 32 + 64;

// Little-endian: byte i holds bits 8i to 8i+7. For example, 0x0102 is stored as 02 01 followed by
// six zero bytes.
void PutLe64(std::uint64_t v, unsigned char* out) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The inverse of PutLe64: it shifts in from the most significant byte (in[7]) down to in[0].
std::uint64_t GetLe64(const unsigned char* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | in[i];
  return v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// 161 bytes as hex is 322 characters, plus CR LF, for 324 bytes on disk.
std::size_t FinalLineSize() { return kFinalBytes * 2 + kTrailerEol.size(); }

// Packs the fields in the order of kFinalBytes, which fills all 161 bytes, and hex-encodes them.
std::string EncodeFinalLine(const FinalLine& line) {
  unsigned char buf[kFinalBytes];
  unsigned char* p = buf;
  std::memcpy(p, kMagic.data(), 8);
  p += 8;
  *p++ = static_cast<unsigned char>(line.kind);
  PutLe64(line.leaf_count, p);
  p += 8;
  std::memcpy(p, line.key_id.data(), 8);
  p += 8;
  PutLe64(line.proof_bytes, p);
  p += 8;
  std::memcpy(p, line.content_hash.data(), 32);
  p += 32;
  std::memcpy(p, line.root.data(), 32);
  p += 32;
  std::memcpy(p, line.signature.data(), 64);
  std::string out = ToHex(buf, sizeof buf);
  out += kTrailerEol;
  return out;
}

// The input is rejected on a wrong length, a missing CR LF, non-hex text, a wrong magic, an
// unknown kind or a zero leaf count.
std::optional<FinalLine> DecodeFinalLine(std::string_view bytes) {
  if (bytes.size() != FinalLineSize() || !bytes.ends_with(kTrailerEol))
    return std::nullopt;
  std::vector<unsigned char> raw;
  if (!FromHex(bytes.substr(0, kFinalBytes * 2), raw)) return std::nullopt;
  const unsigned char* p = raw.data();
  if (std::memcmp(p, kMagic.data(), 8) != 0) return std::nullopt;
  p += 8;
  FinalLine line;
  // The byte is checked before the cast, so `kind` only ever holds kFull or kCopy.
  if (*p != 1 && *p != 2) return std::nullopt;
  line.kind = static_cast<SignedKind>(*p++);
  line.leaf_count = GetLe64(p);
  p += 8;
  std::memcpy(line.key_id.data(), p, 8);
  p += 8;
  line.proof_bytes = GetLe64(p);
  p += 8;
  std::memcpy(line.content_hash.data(), p, 32);
  p += 32;
  std::memcpy(line.root.data(), p, 32);
  p += 32;
  std::memcpy(line.signature.data(), p, 64);
  // Every signed log has at least its header leaf, so a count of 0 cannot be valid.
  if (line.leaf_count == 0) return std::nullopt;
  return line;
}

// Checks the shape only: each 'd' position takes any digit, and the other characters must match
// exactly.
bool IsValidStamp(std::string_view s) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.ddd";
  if (s.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (kShape[i] == 'd' ? !IsDigit(s[i]) : s[i] != kShape[i]) return false;
  }
  return true;
}

// The BOM is optional and the terminator is required (CR LF, LF or a lone CR). Everything after
// the prefix must be exactly a stamp, so any trailing text fails.
std::optional<std::string> ParseHeaderLine(std::string_view line) {
  if (line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  if (line.ends_with("\r\n")) {
    line.remove_suffix(2);
  } else if (line.ends_with('\n') || line.ends_with('\r')) {
    line.remove_suffix(1);
  } else {
    return std::nullopt;  // the header always ends its line
  }
  if (!line.starts_with(kHeaderPrefix)) return std::nullopt;
  line.remove_prefix(kHeaderPrefix.size());
  if (!IsValidStamp(line)) return std::nullopt;
  return std::string(line);
}

// Covers only the leaf count, the content hash and the root. Kind, key id and proof bytes are not
// signed. This is how SaveSignedCopy can set kCopy and its proof byte count and still keep the
// original's signature.
std::string SignedMessage(const FinalLine& line) {
  std::string m = "stalker_logproc signed log v1";
  // The NUL separates the text label from the binary fields that follow it.
  m.push_back('\0');
  unsigned char count[8];
  PutLe64(line.leaf_count, count);
  m.append(reinterpret_cast<const char*>(count), 8);
  m.append(reinterpret_cast<const char*>(line.content_hash.data()), 32);
  m.append(reinterpret_cast<const char*>(line.root.data()), 32);
  return m;
}

namespace {
// A 16-byte BLAKE2b personalization that sets the content hash apart from BLAKE2b hashes made with
// other personalizations.
const unsigned char kContentPersonal[crypto_generichash_blake2b_PERSONALBYTES] =
    {'s', 't', 'a', 'l', 'k', 'e', 'r', '-',
     'f', 'i', 'l', 'e', '-', 'v', '1', 0};
}

// A 32-byte output, with no key and no salt.
ContentHasher::ContentHasher() {
  crypto_generichash_blake2b_init_salt_personal(&state_, nullptr, 0, 32,
                                                nullptr, kContentPersonal);
}

void ContentHasher::Update(std::string_view bytes) {
  crypto_generichash_blake2b_update(
      &state_, reinterpret_cast<const unsigned char*>(bytes.data()),
      bytes.size());
}

Hash ContentHasher::Final() {
  Hash out;
  crypto_generichash_blake2b_final(&state_, out.data(), out.size());
  return out;
}

// The line is the index as 16 hex characters, then 64 hex characters per gap block, then CR LF.
// For example, a gap of two blocks gives 16 + 128 + 2 = 146 bytes.
std::string EncodeProofLine(std::uint64_t index, const TreeBuilder& gap) {
  unsigned char le[8];
  PutLe64(index, le);
  std::string out = ToHex(le, 8);
  for (const TreeBuilder::Block& b : gap.Blocks())
    AppendHex(b.hash.data(), b.hash.size(), out);
  out += kTrailerEol;
  return out;
}

}  // namespace logproc
