// Small stand-ins for the shot analysis tests: a ParsedLog over a handful of
// kill lines and a weapon table held in maps.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "log/parsed_log.h"
#include "support/log_text.h"
#include "tables/weapon_table.h"

namespace vigilog::testing {

// A store whose KillLines are `lines`, as views into one shared buffer.
inline ParsedLog MakeLog(const std::vector<std::string>& lines, int kill_format,
                         int game_build) {
  auto text = LogTextFromLines(lines);
  ParsedLog log;
  log.buffer = text;
  for (std::size_t i = 0; i < text->LineCount(); ++i)
    log.kill_lines.push_back(text->Line(i));
  log.kill_format = kill_format;
  log.game_build = game_build;
  return log;
}

class FakeTable : public WeaponTableFile {
 public:
  // Entry (weapon, ap_key) = HitPower limit; (ap_key, weapon) = HitImpulse
  // limit.
  FakeTable& Limits(const std::string& weapon, const std::string& ap_key,
                    std::string hit_power, std::string hit_impulse = {}) {
    hit_power_[{weapon, ap_key}] = std::move(hit_power);
    if (!hit_impulse.empty())
      hit_impulse_[{ap_key, weapon}] = std::move(hit_impulse);
    return *this;
  }
  FakeTable& Title(const std::string& weapon, std::string title) {
    titles_[weapon] = std::move(title);
    return *this;
  }

  std::string HitPowerLimit(std::string_view weapon, std::string_view ap_key,
                            std::string_view def) const override {
    auto it = hit_power_.find({std::string(weapon), std::string(ap_key)});
    return it == hit_power_.end() ? std::string(def) : it->second;
  }
  std::string HitImpulseLimit(std::string_view weapon, std::string_view ap_key,
                              std::string_view def) const override {
    auto it = hit_impulse_.find({std::string(ap_key), std::string(weapon)});
    return it == hit_impulse_.end() ? std::string(def) : it->second;
  }
  std::string WeaponTitle(std::string_view weapon) const override {
    auto it = titles_.find(std::string(weapon));
    return it == titles_.end() ? std::string(weapon) : it->second;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::string> hit_power_;
  std::map<std::pair<std::string, std::string>, std::string> hit_impulse_;
  std::map<std::string, std::string> titles_;
};

}  // namespace vigilog::testing
