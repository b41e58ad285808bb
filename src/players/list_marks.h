// How a player-list entry is drawn (colours, boldness, focus) from its text,
// the scan's SuspectMarks and the switches; the frag-button rule and the
// offset of one between the two player lists.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/mark_list.h"
#include "settings/colour.h"

namespace vigilog {

// SuspectMarks kept per nick: how many "hims=" lines and where the last line
// of each kind stands, so that drawing an entry needs no walk of the list.
class SuspectMarkCounts {
 public:
  SuspectMarkCounts() = default;
  explicit SuspectMarkCounts(const MarkList& marks);
  // One more line at the end of SuspectMarks (the scan appends as it finds).
  void Add(std::string_view mark);
  void Clear();

  struct Entry {
    std::uint64_t hims = 0;
    // Position + 1 of the last line of each kind; 0: none.
    std::uint64_t last_hims = 0, last_killer = 0, last_killed = 0;
  };
  const Entry* Find(std::string_view nick) const;

 private:
  // Looked up by view: drawing an entry allocates nothing.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> by_nick_;
  std::uint64_t lines_ = 0;
};

struct ListMarkSwitches {
  bool hlhit = false;
  bool hlhim = false;
  double maxhim = 2;
};

struct ListEntryLook {
  Colour text = kDefaultColour;        // kDefaultColour: the list's font colour
  Colour background = kDefaultColour;  // kDefaultColour: the list's background
  bool bold = false;
  bool focus_rect = false;  // selected entries get the focus rectangle
};

// The look `ListNameDrawItem` gives entry `index` of a list whose entry 0 is
// `first_entry`, after its final (selected-state) step.
ListEntryLook ListEntryMarks(std::string_view entry, int index,
                             std::string_view first_entry, bool selected,
                             const SuspectMarkCounts& marks,
                             const ListMarkSwitches& switches);

// The reference walk over SuspectMarks in line order, as the list used to be
// drawn; ListEntryMarks gives the same look from the counts.
ListEntryLook ListEntryMarksByWalk(std::string_view entry, int index,
                                   std::string_view first_entry, bool selected,
                                   const MarkList& marks,
                                   const ListMarkSwitches& switches);

// Enabled states of "Добытые фраги", "Потерянные фраги", "Все фраги".
struct FragButtons {
  bool killer = false;
  bool killed = false;
  bool all = false;
  bool operator==(const FragButtons&) const = default;
};
// After every selection of a player.
FragButtons FragButtonRule(int kill_format);
// After selecting "---- ВСЕ ИГРОКИ ----" in ListName.
FragButtons AllPlayersButtons(int kill_format);
// Selecting "---- ВСЕ ИГРОКИ ----" disables "Сохранить" when the log's
// signature was confirmed.
inline bool AllPlayersDisablesSave(bool signature_genuine) {
  return signature_genuine;
}

// Entry i of ListName2 is entry i + 1 of ListName.
inline int ListNameIndexOf(int list_name2_index) {
  return list_name2_index + 1;
}
// The ListName2 entry of a ListName entry; none for the header entry.
inline std::optional<int> ListName2IndexOf(int list_name_index) {
  if (list_name_index > 0) return list_name_index - 1;
  return std::nullopt;
}

}  // namespace vigilog
