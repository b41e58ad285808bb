// Key files hold one line of lower-case hex: the 32-byte public key, or the
// 32-byte seed of the secret key.
#include "keys.h"

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "hex.h"
#include "platform/process.h"
#include "secret_file.h"

namespace logproc {

namespace {

// Trims trailing LF, CR and spaces, so a key saved with any line end is read. Leading blanks are
// kept, and the rest must be exactly 2 × bytes lower-case hex digits, e.g. 64 for 32 bytes.
std::optional<std::vector<unsigned char>> ReadHexKeyFile(
    const std::filesystem::path& path, std::size_t bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + vigilog::PathToUtf8(path);
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  std::vector<unsigned char> raw;
  // Bad hex and a wrong length give the same message.
  if (!FromHex(text, raw) || raw.size() != bytes) {
    if (error) *error = "not a key file: " + vigilog::PathToUtf8(path);
    return std::nullopt;
  }
  return raw;
}

}  // namespace

// The id is the first 8 bytes of a 16-byte BLAKE2b digest. BLAKE2b's output length changes the
// digest, so this differs from an 8-byte digest.
KeyId KeyIdOf(const PublicKey& key) {
  unsigned char digest[16];
  crypto_generichash(digest, sizeof digest, key.data(), key.size(), nullptr, 0);
  KeyId id;
  std::copy(digest, digest + id.size(), id.begin());
  return id;
}

std::filesystem::path DefaultPublicKeyPath() {
  const std::filesystem::path self = vigilog::RunningExecutablePath();
  // When the executable's path is unknown the result is empty, and loading from it fails with
  // "cannot open".
  if (self.empty()) return {};
  std::filesystem::path key = self;
  key.replace_extension(
      ".pub");  // stalker_logproc(.exe) -> stalker_logproc.pub
  return key;
}

std::optional<PublicKey> LoadPublicKey(const std::filesystem::path& path,
                                       std::string* error) {
  auto raw = ReadHexKeyFile(path, 32, error);
  if (!raw) return std::nullopt;
  PublicKey key{};
  std::copy(raw->begin(), raw->end(), key.begin());
  return key;
}

std::optional<SecretKey> LoadSecretKey(const std::filesystem::path& path,
                                       std::string* error) {
  // The file holds only the seed. The 64-byte secret key is rebuilt from it, the public half is
  // discarded and the seed copy is wiped.
  auto seed = ReadHexKeyFile(path, crypto_sign_SEEDBYTES, error);
  if (!seed) return std::nullopt;
  PublicKey pk;
  SecretKey sk;
  crypto_sign_seed_keypair(pk.data(), sk.data(), seed->data());
  sodium_memzero(seed->data(), seed->size());
  return sk;
}

std::optional<PublicKey> GenerateKeyPair(
    const std::filesystem::path& secret_path,
    const std::filesystem::path& public_path, std::string* error) {
  std::error_code ec;
  // The public file is checked before any secret file is created. An error from exists() counts as
  // absent.
  if (std::filesystem::exists(public_path, ec)) {
    if (error)
      *error = "the public key file already exists: " +
               vigilog::PathToUtf8(public_path);
    return std::nullopt;
  }
  unsigned char seed[crypto_sign_SEEDBYTES];
  randombytes_buf(seed, sizeof seed);
  PublicKey pk;
  SecretKey sk;
  crypto_sign_seed_keypair(pk.data(), sk.data(), seed);
  std::string secret_text = ToHex(seed, sizeof seed) + "\n";
  sodium_memzero(seed, sizeof seed);
  // The file stores the seed, so sk is wiped at once. The seed's hex text is wiped after the
  // write, whether or not it succeeded.
  sodium_memzero(sk.data(), sk.size());
  std::string why;
  const bool ok = WriteNewOwnerOnlyFile(secret_path, secret_text, &why);
  sodium_memzero(secret_text.data(), secret_text.size());
  if (!ok) {
    if (error)
      *error = "cannot create " + vigilog::PathToUtf8(secret_path) + ": " + why;
    return std::nullopt;
  }
  std::ofstream out(public_path, std::ios::binary | std::ios::trunc);
  out << ToHex(pk.data(), pk.size()) << "\n";
  out.close();
  // Checked after close, so a failed flush of the buffered line is caught too.
  if (!out) {
    if (error) *error = "cannot write " + vigilog::PathToUtf8(public_path);
    return std::nullopt;
  }
  return pk;
}

}  // namespace logproc
