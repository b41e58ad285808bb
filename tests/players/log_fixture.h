// Small hand-made ParsedLog stores for unit tests: the lines go into one
// LogText buffer and every store holds views into it, as the loading pass
// leaves them.
#pragma once

#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "log/parsed_log.h"
#include "support/log_text.h"

namespace vigilog::testing {

// Records lines tagged with their store in call order. Build joins them into one text buffer and
// gives each store views of its lines, so each store keeps its own call order.
class LogBuilder {
 public:
  LogBuilder& Kill(std::string line) {
    return Add(Store::kKill, std::move(line));
  }
  LogBuilder& Session(std::string line) {
    return Add(Store::kSession, std::move(line));
  }
  LogBuilder& Chat(std::string line) {
    return Add(Store::kChat, std::move(line));
  }
  LogBuilder& Ban(std::string line) {
    return Add(Store::kBan, std::move(line));
  }
  LogBuilder& Special(std::string line) {
    return Add(Store::kSpecial, std::move(line));
  }
  // Player names in the order given (the test gives them sorted).
  LogBuilder& Player(std::string nick) {
    return Add(Store::kPlayer, std::move(nick));
  }
  // Defaults are kill format 3 and unsigned unless a test sets them.
  LogBuilder& KillFormat(int f) {
    kill_format_ = f;
    return *this;
  }
  LogBuilder& Signed(bool s = true) {
    signed_ = s;
    return *this;
  }

  // Build is const, so it can run more than once; each call makes a fresh buffer, and log.buffer
  // receives the same text the views are taken from.
  ParsedLog Build() const {
    auto text = LogTextFromLines(lines_ | std::views::values);
    ParsedLog log;
    log.current_log_path = "/logs/server.log";
    log.buffer = text;
    log.kill_format = kill_format_;
    log.signed_log = signed_;
    // Buffer line i is the i-th added line, so lines_ tells which store each view belongs to.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string_view view = text->Line(i);
      switch (lines_[i].first) {
        case Store::kKill:
          log.kill_lines.push_back(view);
          break;
        case Store::kSession:
          log.session_lines.push_back(view);
          break;
        case Store::kChat:
          log.chat_lines.push_back(view);
          break;
        case Store::kBan:
          log.ban_lines.push_back(view);
          break;
        case Store::kSpecial:
          log.special_kill_lines.push_back(view);
          break;
        case Store::kPlayer:
          log.player_names.push_back(view);
          break;
      }
    }
    return log;
  }

 private:
  // Tags which ParsedLog vector a recorded line goes to.
  enum class Store { kKill, kSession, kChat, kBan, kSpecial, kPlayer };
  LogBuilder& Add(Store s, std::string line) {
    lines_.emplace_back(s, std::move(line));
    return *this;
  }
  std::vector<std::pair<Store, std::string>> lines_;
  int kill_format_ = 3;
  bool signed_ = false;
};

}  // namespace vigilog::testing
