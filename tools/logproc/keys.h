// The operator's Ed25519 key pair: the secret key signs logs and stays in an
// owner-only file; the public key verifies and is looked up beside the
// processor's executable unless a path is given.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace logproc {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey =
    std::array<unsigned char, 64>;  // libsodium's seed + public key form
using KeyId = std::array<unsigned char, 8>;

KeyId KeyIdOf(const PublicKey& key);

// "<executable folder>/<executable name without extension>.pub".
std::filesystem::path DefaultPublicKeyPath();

std::optional<PublicKey> LoadPublicKey(const std::filesystem::path& path,
                                       std::string* error);
std::optional<SecretKey> LoadSecretKey(const std::filesystem::path& path,
                                       std::string* error);

// Creates a new key pair; refuses to replace either file. The secret key file
// is created exclusively with owner-only access before anything is written.
std::optional<PublicKey> GenerateKeyPair(
    const std::filesystem::path& secret_path,
    const std::filesystem::path& public_path, std::string* error);

}  // namespace logproc
