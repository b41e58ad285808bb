// Building the dossier index: the session lines by nick, by named nick and by
// whole value, the special-kill lines by first word, and the kill counter.
#include "players/player_index.h"

#include <algorithm>

#include "log/grammar.h"
#include "players/whole_value.h"

namespace vigilog {
namespace {

const std::vector<std::uint32_t>& EmptyLines() {
  static const std::vector<std::uint32_t> empty;
  return empty;
}

void AddLine(std::vector<std::uint32_t>& lines, std::uint32_t n) {
  if (lines.empty() || lines.back() != n) lines.push_back(n);
}

}  // namespace

bool PlayerIndex::IsIndexedValue(std::string_view value) {
  bool dot = false;
  for (char c : value) {
    if (c == '.') {
      dot = true;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
      return false;
    }
  }
  // The words of the line ("session", "hash", "ping") and short numbers stay
  // out; a hash has 32 characters and an IP at least one point.
  return dot || value.size() >= 8;
}

PlayerIndex::PlayerIndex(const ParsedLog& log) : kill_counter_(log) {
  const auto& sessions = log.session_lines;
  for (std::uint32_t i = 0; i < sessions.size(); ++i) {
    std::string_view line = sessions[i];
    std::string_view nick = SessionNick(line);
    session_by_nick_[nick].push_back(i);
    for (std::string_view label :
         {std::string_view("name: "), std::string_view("name : ")}) {
      for (std::size_t a = line.find(label); a != std::string_view::npos;
           a = line.find(label, a + 1)) {
        std::size_t start = a + label.size();
        std::size_t end = line.find("),", start);
        if (end != std::string_view::npos)
          AddLine(named_session_[line.substr(start, end - start)], i);
      }
    }
    ForEachValueRun(line, [&](std::string_view run) {
      if (IsIndexedValue(run)) AddLine(value_lines_[run], i);
    });
  }
  // A line may name the same nick twice; its number then stands once, and
  // the numbers stay ascending because lines are visited in order.

  for (std::uint32_t i = 0; i < log.special_kill_lines.size(); ++i) {
    std::string_view line = log.special_kill_lines[i];
    special_by_first_word_[line.substr(0, line.find(' '))].push_back(i);
  }
}

const std::vector<std::uint32_t>& PlayerIndex::SessionLinesOf(
    std::string_view nick) const {
  auto it = session_by_nick_.find(nick);
  return it == session_by_nick_.end() ? EmptyLines() : it->second;
}

const std::vector<std::uint32_t>* PlayerIndex::NamedSessionLines(
    std::string_view nick) const {
  if (nick.find("),") != std::string_view::npos) return nullptr;
  auto it = named_session_.find(nick);
  return it == named_session_.end() ? &EmptyLines() : &it->second;
}

const std::vector<std::uint32_t>* PlayerIndex::SessionLinesWithValue(
    std::string_view value) const {
  if (!IsIndexedValue(value)) return nullptr;
  auto it = value_lines_.find(value);
  return it == value_lines_.end() ? &EmptyLines() : &it->second;
}

std::optional<std::uint32_t> PlayerIndex::Hits(std::string_view nick) const {
  return kill_counter_.Hits(nick);
}

std::optional<std::uint32_t> PlayerIndex::Kills(std::string_view nick) const {
  return kill_counter_.Kills(nick);
}

std::optional<std::uint32_t> PlayerIndex::Deaths(std::string_view nick) const {
  return kill_counter_.Deaths(nick);
}

const std::vector<std::uint32_t>& PlayerIndex::SpecialLinesStartingWith(
    std::string_view first_word) const {
  auto it = special_by_first_word_.find(first_word);
  return it == special_by_first_word_.end() ? EmptyLines() : it->second;
}

}  // namespace vigilog
