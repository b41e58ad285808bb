// The FragTable builder. Rows are independent until the hit-impulse marking,
// so a big table is filled by a few threads, each on its own range of rows.
#include "shots/build_frag_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <thread>
#include <vector>

#include "log/extractors.h"
#include "platform/memory_advice.h"
#include "shots/frag_layout.h"
#include "shots/limit_cache.h"
#include "shots/parallel.h"
#include "shots/shot_patterns.h"
#include "shots/shot_rules.h"

namespace vigilog {
namespace {

using shots::AssessmentRow;
using shots::CellSource;
using shots::FragLayout;

struct RowSource {
  std::string_view line;
  std::string_view victim;
  std::string_view killer;
};

struct RowContext {
  const FragLayout& layout;
  const AssessmentRow* map;  // nullptr: no row assessment
  const WeaponTableFile* table;
  const Options& options;
  std::array<Ink, shots::kMaxFragColumns> base_inks;  // per column
  Ink composite_ink;
};

Colour BaseColour(CellSource source) {
  switch (source) {
    case CellSource::kKiller:
    case CellSource::kVictim:
      return shots::kParticipantColour;
    case CellSource::kWeapon:
      return shots::kWeaponColour;
    case CellSource::kKilledBy:
    case CellSource::kFrom:
      return kDefaultColour;
    default:
      return shots::kParameterColour;
  }
}

std::string_view CellText(CellSource source, const RowSource& row) {
  switch (source) {
    case CellSource::kKiller:
      return row.killer;
    case CellSource::kVictim:
      return row.victim;
    case CellSource::kKilledBy:
      return shots::kKilledByText;
    case CellSource::kFrom:
      return shots::kFromText;
    case CellSource::kWeapon:
      return ExtractWeapon(row.line);
    case CellSource::kHT:
      return ExtractHT(row.line);
    case CellSource::kBT:
      return ExtractBT(row.line);
    case CellSource::kHitPower:
      return ExtractHitPower(row.line);
    case CellSource::kArmourPiercing:
      return ExtractArmourPiercing(row.line);
    case CellSource::kHitImpulse:
      return ExtractHitImpulse(row.line);
  }
  return {};
}

void FillRow(FragTable& frag, std::size_t r, const RowSource& source,
             const RowContext& ctx, shots::LimitCache& limits) {
  const FragLayout& layout = ctx.layout;
  for (std::size_t c = 0; c < layout.columns; ++c) {
    FragCell& cell = frag.at(r, c);
    cell.set_text(CellText(layout.sources[c], source));
    cell.fg = ctx.base_inks[c];
    cell.bg = kDefaultInk;
  }
  if (layout.composite_test) {
    FragCell& hit_power = frag.at(r, layout.hit_power_column);
    if (IsCompositeShot(hit_power.text(), frag.text(r, layout.weapon_column),
                        ctx.options.hlsostav))
      hit_power.fg = ctx.composite_ink;
  }
  if (ctx.map != nullptr)
    shots::AssessRow(frag, r, *ctx.map, limits, ctx.options.color2);
}

RowSource AllPlayersRow(std::string_view line, int dialect) {
  RowSource row{line, {}, ExtractKiller(line, dialect)};
  if (dialect >= 3) row.victim = ExtractVictim(line);
  return row;
}

// Row selection of a player's own table: the containment test first, then
// the exact comparison of the participants the selection pattern finds.
std::vector<RowSource> SelectRows(const ParsedLog& log, std::string_view nick,
                                  FragMode mode) {
  std::vector<RowSource> rows;
  const int dialect = log.kill_format;
  for (std::string_view line : log.kill_lines) {
    if (line.find(nick) == std::string_view::npos) continue;
    if (dialect <= 2) {
      const std::string_view killer =
          ExtractKiller(line, 1);  // the selection pattern
      if (killer == nick) rows.push_back({line, {}, killer});
      continue;
    }
    // Both are non-empty whenever the selection pattern matches.
    const KillParticipants who = ExtractVictimKillerFrom(line);
    if (who.victim.empty()) continue;
    const bool is_killer = who.killer == nick;
    const bool is_victim = who.victim == nick;
    const bool take = mode == FragMode::kKiller   ? is_killer
                      : mode == FragMode::kKilled ? is_victim
                                                  : (is_killer || is_victim);
    if (take) rows.push_back({line, who.victim, who.killer});
  }
  return rows;
}

// Threads that share the filling of `count` rows.
std::size_t FillThreads(std::size_t count) {
  constexpr std::size_t kRowsPerThread = 1 << 17;
  const std::size_t hardware =
      std::max(1u, std::thread::hardware_concurrency());
  return std::min<std::size_t>({hardware, 8, count / kRowsPerThread + 1});
}

// The first write to fresh memory costs a page fault; taking them on every
// filling thread at once, before the cells are constructed, keeps them off
// the single thread that constructs the vector.
void TouchPages(void* storage, std::size_t bytes, std::size_t threads) {
  constexpr std::size_t kPage = 4096;
  auto* bytes_begin = static_cast<unsigned char*>(storage);
  const std::size_t pages = bytes / kPage;
  const std::size_t step = (pages + threads - 1) / threads;
  shots::RunParts(threads, [&](std::size_t t) {
    const std::size_t last = std::min(pages, (t + 1) * step);
    for (std::size_t p = t * step; p < last; ++p) bytes_begin[p * kPage] = 0;
  });
}

template <typename RowAt>
void FillRows(FragTable& frag, std::size_t count, const RowContext& ctx,
              const RowAt& row_at) {
  const std::size_t threads = FillThreads(count);
  auto fill = [&](std::size_t begin, std::size_t end) {
    shots::LimitCache limits(ctx.table, "");
    for (std::size_t r = begin; r < end; ++r)
      FillRow(frag, r, row_at(r), ctx, limits);
  };
  const std::size_t step = (count + threads - 1) / threads;
  shots::RunParts(threads, [&](std::size_t t) {
    fill(std::min(count, t * step), std::min(count, (t + 1) * step));
  });
}

}  // namespace

FragTable BuildFragTable(const ParsedLog& log, std::string_view nick,
                         FragMode mode, const Options& options,
                         const WeaponTableFile* table) {
  FragTable frag;
  frag.nick.assign(nick);
  frag.dialect = log.kill_format;
  frag.buffer = log.buffer;

  const FragLayout* layout = shots::LayoutForDialect(log.kill_format);
  if (layout != nullptr && !log.kill_lines.empty()) {
    const AssessmentRow* map =
        options.hlhit ? shots::AssessmentFor(log.game_build, log.kill_format)
                      : nullptr;
    // Every colour a row can take gets its ink before the threads start,
    // so that they only read the palette.
    RowContext ctx{*layout, map, table, options, {}, frag.InkOf(options.color1)};
    for (std::size_t c = 0; c < layout->columns; ++c)
      ctx.base_inks[c] = frag.InkOf(BaseColour(layout->sources[c]));
    for (Colour c : {options.color2, options.color3,
                     shots::kUncheckedBackground, shots::kParameterColour})
      frag.InkOf(c);
    const bool all_players = nick == kAllPlayers;
    std::vector<RowSource> selected;
    if (!all_players) selected = SelectRows(log, nick, mode);
    const std::size_t rows =
        all_players ? log.kill_lines.size() : selected.size();
    if (rows > 0) {
      frag.columns = layout->columns;
      // The all-players table of a big log is a gigabyte of cells: large
      // pages make its first touch cheap.
      frag.cells.reserve(rows * layout->columns);
      const std::size_t bytes = frag.cells.capacity() * sizeof(FragCell);
      AdviseHugePages(frag.cells.data(), bytes);
      TouchPages(frag.cells.data(), bytes, FillThreads(rows));
      frag.cells.resize(rows * layout->columns);
      if (all_players) {
        FillRows(frag, rows, ctx, [&](std::size_t r) {
          return AllPlayersRow(log.kill_lines[r], log.kill_format);
        });
      } else {
        FillRows(frag, rows, ctx, [&](std::size_t r) { return selected[r]; });
      }
      shots::MarkHitImpulses(frag, *layout, options);
    }
  }

  if (frag.cells.empty()) {
    frag.columns = 1;
    frag.cells.push_back(FragCell{shots::kNoShotsText});
    frag.save_enabled = false;
  } else {
    frag.save_enabled = true;
  }
  return frag;
}

}  // namespace vigilog
