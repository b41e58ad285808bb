// Small server logs on disk for the index tests: a build line, session lines
// of chosen (nick, hash, IP) and a few kill and ban lines.
#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog::testing {

struct Seat {
  std::string nick, hash, ip;
};

inline std::string Hash(char c) { return std::string(32, c); }

inline std::string SessionLine(const Seat& s) {
  return "- (player session id : 1), (name : " + s.nick + "), (hash : " +
         s.hash + "), (ip: " + s.ip + "), (ping: 40)";
}

// The bytes of a Windows-1251 log with one listplayers answer per seat.
inline std::string ServerLog(const std::vector<Seat>& seats,
                             const std::vector<std::string>& more = {}) {
  std::string text = "'xrCore' build 3795, Sep 16 2008\r\n- sv_listplayers\r\n";
  for (const Seat& s : seats) text += SessionLine(s) + "\r\n";
  for (const std::string& line : more) text += line + "\r\n";
  return Utf8ToCp1251(text);
}

}  // namespace vigilog::testing
