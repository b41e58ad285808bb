// An index of one loaded log for the dossier: built once per load (one pass
// over KillLines, SessionLines and SpecialKillLines, fit for a background
// thread), it answers each dossier without walking the stores again.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/parsed_log.h"
#include "players/kill_counter.h"

namespace vigilog {

class PlayerIndex {
 public:
  // Reads `log` only while building; afterwards it must be used with the same
  // unchanged `log` (line numbers refer to its stores). A background job may
  // build it from a copy of the ParsedLog: the copy shares the log text and
  // numbers its lines alike, so the caller can replace its own store at any
  // time and drop an index of an older load.
  explicit PlayerIndex(const ParsedLog& log);

  // Numbers of the session lines whose nick pattern gives `nick`, in order.
  const std::vector<std::uint32_t>& SessionLinesOf(std::string_view nick) const;
  // Numbers of the session lines containing "name: " + nick + ")," or
  // "name : " + nick + "),", in order; null for a nick that contains "),",
  // which only a walk answers.
  const std::vector<std::uint32_t>* NamedSessionLines(
      std::string_view nick) const;
  // Numbers of the session lines in which `value` stands as a whole value, in
  // order; null for a value the index does not keep (short values).
  const std::vector<std::uint32_t>* SessionLinesWithValue(
      std::string_view value) const;

  // KillLines beginning with nick + " [", containing " killed by " + nick +
  // " from ", and the deaths of the dossier; nullopt when the nick contains the
  // token the index cuts at, for a walk to answer.
  std::optional<std::uint32_t> Hits(std::string_view nick) const;
  std::optional<std::uint32_t> Kills(std::string_view nick) const;
  std::optional<std::uint32_t> Deaths(std::string_view nick) const;

  // Numbers of the SpecialKillLines whose text up to the first blank equals
  // `first_word`, in order.
  const std::vector<std::uint32_t>& SpecialLinesStartingWith(
      std::string_view first_word) const;

  const KillCounter& kill_counter() const { return kill_counter_; }

  // Whether this index keeps `value` (see SessionLinesWithValue).
  static bool IsIndexedValue(std::string_view value);

 private:
  using LineMap =
      std::unordered_map<std::string_view, std::vector<std::uint32_t>>;
  LineMap session_by_nick_;
  LineMap named_session_;
  LineMap value_lines_;
  KillCounter kill_counter_;
  LineMap special_by_first_word_;
};

}  // namespace vigilog
