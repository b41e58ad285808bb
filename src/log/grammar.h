// The server log line grammar: which kinds a line is of, in the order the
// loading pass tests them, and the patterns of build, session, signed-log and
// special-kill lines. Every reader of stored lines uses these definitions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vigilog {

// What the ten kind tests say of one line, as the loading pass runs them in
// order on the working copy (kill lines lose their console markers, and the
// tests after that see the shortened line).
struct LineClass {
  bool build = false;    // 1: holds "'xrCore' build" (the pattern is applied by
                         // ParseBuildLine)
  bool connect = false;  // 2
  int hit_dialect = 0;   // 3: 1 or 2 when a hit line
  std::string_view
      hit_line;         // its stored form (markers removed, nick markers kept)
  int him_dialect = 0;  // 4: 3 or 4 when a kill line with hit impulse
  std::string_view him_line;
  bool dst = false;  // 5: kill line with distance (dialect 5)
  std::string_view dst_line;
  bool blocked = false;  // 6
  bool session = false;  // 7
  bool chat = false;     // 8
  bool banned = false;   // 9
  bool special = false;  // 10
  std::string_view
      line;  // the working copy after all removals (kinds 6 to 10 store it)
};

// Runs the ten kind tests on `line`; views in the result point into `line`.
LineClass ClassifyLine(std::string_view line);

// Console-marker removal of a kill line: `hit_line` selects the exceptions of
// kind 3 ("& [mp_wpn_" ...), otherwise those of kinds 4 and 5 ("& killed by"
// ...). The result is a suffix of `line`.
std::string_view StripConsoleMarkers(std::string_view line, bool hit_line);

// Special-kill markers (kind 10).
bool IsSpecialKillLine(std::string_view line);

// The build of a build line (contains "'xrCore' build" and matches
// ".xrCore.\sbuild\s(\d{4})"), or nullopt when `line` is not one.
std::optional<int> ParseBuildLine(std::string_view line);

// Line 1 of a signed log contains "----- BEGIN STALKER LOG \".
bool IsSignedLogHeader(std::string_view line1);
// The creation stamp: the 23 characters (code points) after the first
// "LOG \" of line 1, fewer when the line ends sooner; empty when absent.
std::string_view SignatureStamp(std::string_view line1);

// Group 1 of "\[hash\:([a-z\d]{32})\]", the first in the line, or empty.
std::string_view HashToken(std::string_view line);
// "(name: " + nick + "), " + "(hash: " + hash + ");"
std::string MakeIdentityLine(std::string_view nick, std::string_view hash);

// Fields of a session line (the answer to "sv_listplayers") or identity line;
// empty when the pattern does not match.
std::string_view SessionNick(
    std::string_view line);  // "\(name(\s)?\:\s([^\s]+)\)\,\s", group 2
std::string_view SessionId(
    std::string_view line);  // "session[\s\_]id(\s)?\:\s([\d]+).+", group 2
std::string_view SessionHash(
    std::string_view line);  // "hash(\s)?\:\s([a-z\d]+)", group 2
std::string_view SessionIp(std::string_view line);  // "ip\:\s(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})",
                                                    // group 1
std::string_view SessionPing(
    std::string_view line);  // "ping\:\s(\d{1,4})", group 1

}  // namespace vigilog
