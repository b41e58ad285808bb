// Lower-case hexadecimal text for the signed-log trailer: a trailer line made
// only of [0-9a-f] can never be mistaken for any kind of server log line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace logproc {

void AppendHex(const unsigned char* bytes, std::size_t size, std::string& out);
std::string ToHex(const unsigned char* bytes, std::size_t size);

// Decodes lower-case hex of even length; false on anything else (upper case
// included, so a trailer has exactly one spelling).
bool FromHex(std::string_view hex, std::vector<unsigned char>& out);

}  // namespace logproc
