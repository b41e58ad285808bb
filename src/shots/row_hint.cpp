// Row hints. The five override tests run in a fixed order and the last one
// that holds wins, so a grenade without a table entry shows the grenade text.
#include "shots/row_hint.h"

#include <string_view>

#include "shots/frag_layout.h"
#include "shots/shot_patterns.h"
#include "text/strings.h"

namespace vigilog {
namespace {

// Serves both as the default handed to the table lookups and as the sentinel tested further down,
// so a hit-power lookup that falls back to it replaces the hint with the AP mismatch text.
constexpr std::string_view kNoData = "нет данных";

}  // namespace

std::string RowHint(const FragTable& frag, std::size_t row, int game_build,
                    const WeaponTableFile* table) {
  // A table of at most two columns, or a row index past the end, gets an empty hint instead of
  // reading cells that may not exist.
  if (frag.columns <= 2 || row >= frag.rows()) return {};
  const shots::AssessmentRow* map =
      shots::AssessmentFor(game_build, frag.dialect);
  if (map == nullptr) return {};

  const std::string_view ap_cell =
      frag.text(row, map->armour_piercing_column);
  // Stays alive for the whole function, so a key that CutApKey builds in it remains readable
  // through ap_key.
  std::string key_storage;
  const std::string_view ap_key =
      shots::CutApKey(ap_cell, map->ap_key_from, true, key_storage);

  std::string_view weapon = frag.text(row, map->weapon_column);
  // A leading '[' drops the first and last characters, so "[ak74]" becomes "ak74"; a lone "["
  // becomes empty instead of underflowing the length.
  if (!weapon.empty() && weapon.front() == '[')
    weapon = weapon.substr(1, weapon.size() >= 2 ? weapon.size() - 2 : 0);
  weapon = shots::StripLevelPrefix(weapon);

  const std::string hit_power =
      table ? table->HitPowerLimit(weapon, ap_key, kNoData)
            : std::string(kNoData);
  const std::string hit_impulse =
      table ? table->HitImpulseLimit(weapon, ap_key, kNoData)
            : std::string(kNoData);
  const std::string title =
      table ? table->WeaponTitle(weapon) : std::string(weapon);

  // The limits text is built first and may then be replaced whole; each override below assigns
  // rather than appends.
  std::string hint = " Максимальные параметры для " + title + ": \r\r";
  if (frag.dialect <= 2) {
    hint += " HP=" + hit_power + "  ;  " +
            (frag.dialect == 1 ? "HIM=" : "DIST=") + hit_impulse + "  ;  ";
    hint += ap_cell;
    hint += "\r";
  } else {
    hint += " HIT=" + hit_power + "  ;  ";
    hint += ap_cell;
    hint += "  ;  HIM=" + hit_impulse + "\r";
  }

  // The five overrides run in this order and each later one that holds replaces the text, so
  // "explosive" beats "grenade", and both beat the mismatch text.
  if (hit_power == kNoData) {
    hint = frag.dialect <= 2
               ? "\r Параметр K_AP не соответствует стандартному значению \r"
               : "\r Параметр AP не соответствует стандартному значению \r";
  }
  // Column 0 holds the row's first cell; a weapon equal to it, or mp_actor, marks a self-inflicted
  // death.
  if (weapon == "mp_actor" || weapon == frag.text(row, 0))
    hint = "\r Сам помер, самостоятельно, почти... \r";
  if (Contains(weapon, "grenade"))
    hint = "\r Проверка гранат не поддерживается \r";
  if (Contains(weapon, "missile") || Contains(weapon, "rg-6") ||
      Contains(weapon, "rpg7") || Contains(weapon, "fake"))
    hint = "\r Проверка этого оружия не поддерживается \r";
  if (Contains(weapon, "explosive"))
    hint = "\r Проверка параметров взрыва бочек не поддерживается \r";
  return hint;
}

}  // namespace vigilog
