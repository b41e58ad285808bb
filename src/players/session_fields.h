// The fields of a session line ("sv_listplayers" answer) or of an identity
// line of a signed log, read with the grammar's patterns (the players
// folder's own copy until the log folder's grammar links).
#pragma once

#include <string_view>

namespace vigilog::player_fields {

// Group 2 of "\(name(\s)?\:\s([^\s]+)\)\,\s": the nick, or empty.
std::string_view SessionNick(std::string_view line);
// Group 2 of "session[\s\_]id(\s)?\:\s([\d]+).+".
std::string_view SessionId(std::string_view line);
// Group 2 of "hash(\s)?\:\s([a-z\d]+)".
std::string_view SessionHash(std::string_view line);
// Group 1 of "ip\:\s(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})".
std::string_view SessionIp(std::string_view line);
// Group 1 of "ping\:\s(\d{1,4})".
std::string_view SessionPing(std::string_view line);

}  // namespace vigilog::player_fields
