// Player-list marks: colours of the drawing rule, and the counts that stand
// in for its walk over SuspectMarks.
#include "players/list_marks.h"

#include "log/parsed_log.h"

namespace vigilog {
namespace {

// Finish tells the marks apart by comparing the background with these constants, so each colour
// must stay distinct from the others.
constexpr Colour kSelection = Rgb(241, 193, 94);
constexpr Colour kBlockedBg = Rgb(221, 221, 221);
constexpr Colour kHeaderBg = Rgb(155, 185, 224);
constexpr Colour kHimsBg = Rgb(221, 221, 255);
constexpr Colour kKillerBg = Rgb(255, 221, 221);
constexpr Colour kKilledBg = Rgb(170, 255, 170);

constexpr std::string_view kHims = "hims=";
constexpr std::string_view kKiller = "killer=";
constexpr std::string_view kKilled = "killed=";

// Steps 1 to 3 of the drawing: selection, blocked entry, header entry.
ListEntryLook BaseLook(std::string_view entry, int index,
                       std::string_view first_entry, bool selected) {
  // Steps run in order and a later one overrides: a selected blocked entry shows the blocked
  // colours, and a selected header gets kHeaderBg, which Finish turns back into kSelection.
  ListEntryLook look;
  if (selected) {
    look.background = kSelection;
    look.text = Rgb(0, 0, 0);
  }
  if (entry.find("blocked ") != std::string_view::npos) {
    look.text = Rgb(255, 0, 0);
    look.background = kBlockedBg;
  }
  // Only entry 0, and only when the list's first entry is the all-players header.
  if (index == 0 && first_entry == kAllPlayers) {
    look.bold = true;
    look.background = kHeaderBg;
  }
  return look;
}

// The last step: a selected entry shows the stronger form of its mark.
void Finish(ListEntryLook& look, bool selected) {
  if (!selected) return;
  // A blocked background has no stronger form and stays kBlockedBg.
  if (look.background == kHeaderBg)
    look.background = kSelection;
  else if (look.background == kKillerBg)
    look.background = Rgb(255, 144, 144);
  else if (look.background == kKilledBg)
    look.background = Rgb(0, 187, 0);
  else if (look.background == kHimsBg)
    look.background = Rgb(170, 170, 255);
  look.focus_rect = true;
}

}  // namespace

SuspectMarkCounts::SuspectMarkCounts(const MarkList& marks) {
  for (const std::string_view m : marks) Add(m);
}

void SuspectMarkCounts::Add(std::string_view mark) {
  // Every line counts, even one with no known prefix, so positions follow the walk's line order;
  // they start at 1, leaving 0 for none.
  ++lines_;
  if (mark.starts_with(kHims)) {
    // The key is the rest of the line, so "hims=Bob" counts for the nick "Bob".
    Entry& e = by_nick_[std::string(mark.substr(kHims.size()))];
    ++e.hims;
    e.last_hims = lines_;
  } else if (mark.starts_with(kKiller)) {
    by_nick_[std::string(mark.substr(kKiller.size()))].last_killer = lines_;
  } else if (mark.starts_with(kKilled)) {
    by_nick_[std::string(mark.substr(kKilled.size()))].last_killed = lines_;
  }
}

void SuspectMarkCounts::Clear() {
  by_nick_.clear();
  // Resetting lines_ lets positions start again from 1 once SuspectMarks is emptied.
  lines_ = 0;
}

const SuspectMarkCounts::Entry* SuspectMarkCounts::Find(
    std::string_view nick) const {
  // The transparent Hash and std::equal_to<> let a view be looked up without building a
  // std::string.
  auto it = by_nick_.find(nick);
  return it == by_nick_.end() ? nullptr : &it->second;
}

ListEntryLook ListEntryMarks(std::string_view entry, int index,
                             std::string_view first_entry, bool selected,
                             const SuspectMarkCounts& marks,
                             const ListMarkSwitches& switches) {
  ListEntryLook look = BaseLook(entry, index, first_entry, selected);
  if (const SuspectMarkCounts::Entry* e = marks.Find(entry)) {
    // In the walk the counter passes maxhim at some "hims=" line and every
    // later one sets the colour again, so the last "hims=" line decides
    // exactly when the total exceeds maxhim.
    std::uint64_t last = 0;
    // The kind whose last line stands latest wins, as the last assignment does in the walk; for
    // example, hims last at 5, killer at 3 and killed at 7 give kKilledBg. One line has one kind,
    // so no two positions tie.
    Colour bg = look.background;
    // With maxhim 2, three "hims=" lines are needed, exactly as the walk's counter compares.
    if (switches.hlhim && static_cast<double>(e->hims) > switches.maxhim &&
        e->last_hims > last) {
      last = e->last_hims;
      bg = kHimsBg;
    }
    if (switches.hlhit && e->last_killer > last) {
      last = e->last_killer;
      bg = kKillerBg;
    }
    if (switches.hlhit && e->last_killed > last) {
      last = e->last_killed;
      bg = kKilledBg;
    }
    look.background = bg;
  }
  Finish(look, selected);
  return look;
}

ListEntryLook ListEntryMarksByWalk(std::string_view entry, int index,
                                   std::string_view first_entry, bool selected,
                                   const MarkList& marks,
                                   const ListMarkSwitches& switches) {
  ListEntryLook look = BaseLook(entry, index, first_entry, selected);
  // The walk matches whole lines only, so "hims=Bob2" never counts for "Bob".
  const std::string hims = std::string(kHims) + std::string(entry);
  const std::string killer = std::string(kKiller) + std::string(entry);
  const std::string killed = std::string(kKilled) + std::string(entry);
  int counter = 0;
  for (const std::string_view line : marks) {
    if (switches.hlhim && line == hims) {
      ++counter;
      // Once past maxhim, each later "hims=" line sets the colour again, so a later killer or
      // killed line can be overridden.
      if (counter > switches.maxhim) look.background = kHimsBg;
    }
    if (switches.hlhit && line == killer) look.background = kKillerBg;
    if (switches.hlhit && line == killed) look.background = kKilledBg;
  }
  Finish(look, selected);
  return look;
}

FragButtons FragButtonRule(int kill_format) {
  // Formats 1 and 2 enable only the killer button, 3 to 5 enable all three, and any other value
  // enables none.
  if (kill_format == 1 || kill_format == 2) return {true, false, false};
  if (kill_format >= 3 && kill_format <= 5) return {true, true, true};
  return {false, false, false};
}

FragButtons AllPlayersButtons(int kill_format) {
  // "Все фраги" needs any kill format; the other two stay off for the header.
  return {false, false, kill_format > 0};
}

}  // namespace vigilog
