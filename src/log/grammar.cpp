#include "log/grammar.h"

#include "log/pattern.h"
#include "log/token_scan.h"
#include "text/strings.h"

namespace vigilog {
namespace {

// Whether the one-character marker at the start of `line` stands where a
// nick must stand, so that it is the nick and stays.
bool MarkerIsNick(std::string_view line, bool hit_line) {
  const std::string_view rest = line.substr(2);
  if (hit_line) {
    return rest.starts_with("[mp_wpn_") || rest.starts_with("[grenade_") ||
           rest.starts_with("[level_prefix") || rest.starts_with("[mp_actor");
  }
  return rest.starts_with("killed by");
}

}  // namespace

std::string_view StripConsoleMarkers(std::string_view line, bool hit_line) {
  if (line.starts_with("# srv: # ")) line.remove_prefix(9);
  if (line.starts_with("# srv: = ")) line.remove_prefix(9);
  for (const std::string_view marker : {"& ", "# ", "= ", "- "}) {
    if (line.starts_with(marker) && !MarkerIsNick(line, hit_line))
      line.remove_prefix(2);
  }
  return line;
}

LineClass ClassifyLine(std::string_view line) {
  detail::TokenHits hits;
  detail::ScanLine(line.data(), line.data() + line.size(), hits);
  return detail::Decide(line, hits);
}

bool IsSpecialKillLine(std::string_view line) {
  if (Contains(line, "killed") &&
      (Contains(line, "в голову") || Contains(line, "himself") ||
       Contains(line, "with_eyeshot") || Contains(line, "от Нож") ||
       Contains(line, "Граната Ф"))) {
    return true;
  }
  return Contains(line, "died from bleeding") ||
         Contains(line, " by anomaly") || Contains(line, " by radiation") ||
         Contains(line, "отНож");
}

std::optional<int> ParseBuildLine(std::string_view line) {
  if (!Contains(line, "'xrCore' build")) return std::nullopt;
  static const Pattern p(R"(.xrCore.\sbuild\s(\d{4}))");
  const std::string_view digits = p.Group(line, 1);
  if (digits.empty()) return std::nullopt;
  int build = 0;
  for (const char c : digits) build = build * 10 + (c - '0');
  return build;
}

bool IsSignedLogHeader(std::string_view line1) {
  return Contains(line1, "----- BEGIN STALKER LOG \\");
}

std::string_view SignatureStamp(std::string_view line1) {
  const std::size_t at = line1.find("LOG \\");
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line1.substr(at + 5);
  // 23 characters, not bytes: step over UTF-8 continuation bytes.
  std::size_t end = 0;
  for (int chars = 0; chars < 23 && end < rest.size(); ++chars) {
    ++end;
    while (end < rest.size() &&
           (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80)
      ++end;
  }
  return rest.substr(0, end);
}

std::string_view HashToken(std::string_view line) {
  static const Pattern p(R"(\[hash\:([a-z\d]{32})\])");
  return p.Group(line, 1);
}

std::string MakeIdentityLine(std::string_view nick, std::string_view hash) {
  std::string s;
  s.reserve(nick.size() + hash.size() + 19);
  s.append("(name: ")
      .append(nick)
      .append("), ")
      .append("(hash: ")
      .append(hash)
      .append(");");
  return s;
}

// The loading pass reads the nick of every session line, millions on a big
// log, so this one is written out. After "(name", an optional blank, ":" and
// one blank comes the nick's word. "\)\,\s" can only follow the whole run of
// non-blank bytes there (its blank would end the run), so that run must end
// in ")," after at least one byte, and a blank must follow it. A later
// "(name" only starts a later match.
std::string_view SessionNick(std::string_view line) {
  auto blank = [&](std::size_t i) { return IsPatternBlank(line[i]); };
  constexpr std::string_view kName = "(name";
  for (std::size_t p = line.find(kName); p != std::string_view::npos;
       p = line.find(kName, p + 1)) {
    std::size_t i = p + kName.size();
    if (i + 1 < line.size() && blank(i) && line[i + 1] == ':') ++i;
    if (i + 1 >= line.size() || line[i] != ':' || !blank(i + 1)) continue;
    const std::size_t start = i + 2;
    std::size_t end = start;
    while (end < line.size() && !blank(end)) ++end;
    if (end == line.size() || end - start < 3 || line[end - 2] != ')' ||
        line[end - 1] != ',')
      continue;
    return line.substr(start, end - 2 - start);
  }
  return {};
}

std::string_view SessionId(std::string_view line) {
  static const Pattern p(R"(session[\s\_]id(\s)?\:\s([\d]+).+)");
  return p.Group(line, 2);
}

std::string_view SessionHash(std::string_view line) {
  static const Pattern p(R"(hash(\s)?\:\s([a-z\d]+))");
  return p.Group(line, 2);
}

std::string_view SessionIp(std::string_view line) {
  static const Pattern p(R"(ip\:\s(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}))");
  return p.Group(line, 1);
}

std::string_view SessionPing(std::string_view line) {
  static const Pattern p(R"(ping\:\s(\d{1,4}))");
  return p.Group(line, 1);
}

}  // namespace vigilog
