// Session-line field patterns, compiled once.
#include "players/session_fields.h"

#include "players/pattern.h"

namespace vigilog::player_fields {

using vigilog::LinePattern;

std::string_view SessionNick(std::string_view line) {
  static const LinePattern p(R"(\(name(\s)?\:\s([^\s]+)\)\,\s)");
  return p.Group(line, 2);
}

// Each pattern is a function-local static, so it is compiled on the first call and shared by later
// calls; the value sits in group 2 because group 1 is the optional blank before the colon.
std::string_view SessionId(std::string_view line) {
  static const LinePattern p(R"(session[\s\_]id(\s)?\:\s([\d]+).+)");
  return p.Group(line, 2);
}

std::string_view SessionHash(std::string_view line) {
  static const LinePattern p(R"(hash(\s)?\:\s([a-z\d]+))");
  return p.Group(line, 2);
}

// IP and ping patterns have no optional blank, so their value is group 1; octets take one to three
// digits and ping one to four, with no range check.
std::string_view SessionIp(std::string_view line) {
  static const LinePattern p(R"(ip\:\s(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}))");
  return p.Group(line, 1);
}

std::string_view SessionPing(std::string_view line) {
  static const LinePattern p(R"(ping\:\s(\d{1,4}))");
  return p.Group(line, 1);
}

}  // namespace vigilog::player_fields
