// The scenario of a generated log.
#include "generator.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "lines.h"
#include "players.h"
#include "rng.h"

namespace genlog {
namespace {

class Story {
 public:
  Story(const GenOptions& options, Sink& sink)
      : options_(options), sink_(sink), rng_(options.seed), pool_(rng_), lines_(options, rng_, pool_) {
    line_.reserve(512);
  }

  void Run() {
    StartUp();
    if (options_.opening) Opening();
    while (!Done()) Step();
  }

 private:
  bool Done() const {
    return (options_.max_lines && sink_.lines() >= options_.max_lines) ||
           (options_.max_bytes && sink_.bytes() >= options_.max_bytes);
  }

  // Hands the composed line to the sink unless the log is already complete.
  void Emit() {
    if (!Done()) sink_.Line(line_);
    line_.clear();
  }

  int Build() const { return options_.build ? options_.build : BuildOf(options_.edition); }

  int Dialect() {
    // The first dialect named is the server's usual one; the others show up
    // now and then, as on a server whose add-on was changed.
    const auto& d = options_.dialects;
    if (d.size() == 1 || rng_.Chance(0.7)) return d[0];
    return d[1 + rng_.Below(static_cast<std::uint32_t>(d.size() - 1))];
  }

  void StartUp() {
    line_ = "* Log file has been created";
    Emit();
    if (Build()) {
      lines_.BuildLine(line_, Build());
      Emit();
    }
    for (const char* text : {"", "Initializing File System...", "FS: 25371 files cached, 9512Kb memory used.",
                             "Init FileSystem 0.693621 sec", "* GameSpy: dedicated server started"}) {
      line_ = text;
      Emit();
    }
    LoadLevel();
    const int first = options_.players > 1 ? options_.players : 2;
    for (int i = 0; i < first; ++i) ConnectNew();
  }

  void LoadLevel() {
    const char* level = lines_.RandomLevel();
    for (int step = 0; step < 4; ++step) {
      lines_.LevelLoadLine(line_, step, level);
      Emit();
    }
  }

  void ConnectNew() {
    const int p = pool_.Create();
    pool_.Connect(p);
    lines_.Connect(line_, p);
    Emit();
  }

  // The first round holds every line kind at least once, so that even a
  // small log exercises the whole grammar; its events are spread over the
  // first lines among the ordinary ones.
  enum class Planned { kKill, kSpecial, kChat, kObject, kBlocked, kBanned };
  struct PlannedEvent {
    Planned what;
    int detail;  // dialect or special-kill kind
  };

  void Opening() {
    ListPlayers();
    for (int d : options_.dialects) planned_.push_back({Planned::kKill, d});
    for (int k = 0; k < kSpecialKillCount; ++k) planned_.push_back({Planned::kSpecial, k});
    planned_.push_back({Planned::kChat, 0});
    planned_.push_back({Planned::kObject, options_.dialects[0]});
    planned_.push_back({Planned::kBlocked, 0});
    planned_.push_back({Planned::kBanned, 0});
    // A fixed shuffle of the plan, drawn from the story's own source.
    for (std::size_t i = planned_.size(); i > 1; --i) {
      std::swap(planned_[i - 1], planned_[rng_.Below(static_cast<std::uint32_t>(i))]);
    }
  }

  void RunPlanned(const PlannedEvent& e) {
    const int killer = pool_.RandomOnline();
    switch (e.what) {
      case Planned::kKill:
        lines_.Kill(line_, e.detail, killer, pool_.RandomOnline(killer));
        return Emit();
      case Planned::kSpecial:
        lines_.Special(line_, static_cast<SpecialKill>(e.detail), killer, pool_.RandomOnline(killer));
        return Emit();
      case Planned::kChat:
        lines_.Chat(line_, killer);
        return Emit();
      case Planned::kObject:
        lines_.ExcludedObjectKill(line_, e.detail, killer);
        return Emit();
      case Planned::kBlocked:
        return Ban(0);
      case Planned::kBanned:
        return Ban(1);
    }
  }

  void ListPlayers() {
    lines_.ListPlayersCommand(line_);
    Emit();
    for (int p : pool_.online()) {
      lines_.Session(line_, p);
      Emit();
    }
  }

  // how: 0 blocked, 1 banned, 2 both in one line, -1 drawn.
  void Ban(int how = -1) {
    const int p = pool_.RandomOnline();
    if (how < 0) how = rng_.Chance(0.1) ? 2 : static_cast<int>(rng_.Below(2));
    if (how == 0) {
      lines_.Blocked(line_, p);
    } else {
      lines_.Banned(line_, p, how == 2);
    }
    Emit();
    lines_.Disconnect(line_, p);
    Emit();
    pool_.Disconnect(p);
  }

  void Churn() {
    const int online = static_cast<int>(pool_.online().size());
    if (online > 2 && (online >= options_.players || rng_.Chance(0.4))) {
      const int p = pool_.RandomOnline();
      lines_.Disconnect(line_, p);
      Emit();
      pool_.Disconnect(p);
      return;
    }
    const int returning = rng_.Chance(0.5) ? pool_.RandomOffline() : -1;
    if (returning >= 0) {
      pool_.Connect(returning);
      lines_.Connect(line_, returning);
      Emit();
    } else {
      ConnectNew();
    }
  }

  void Step() {
    if (pool_.online().size() < 2) {
      ConnectNew();
      return;
    }
    if (!planned_.empty() && rng_.Chance(0.25)) {
      RunPlanned(planned_.back());
      planned_.pop_back();
      return;
    }
    // Each event's share is a share of lines; an event that writes several
    // lines (a sv_listplayers answer writes one per player) is drawn that many
    // times less often, so the shares hold whatever the number of players.
    const double online = static_cast<double>(pool_.online().size());
    const double weights[] = {
        options_.kill_share,  // kill line
        0.27 / (online + 1),  // sv_listplayers answer
        0.08,                 // chat
        0.03,                 // special kill
        0.004,                // shot at a level object
        0.0004,               // a player comes or goes
        0.00005 / 2,          // a ban and the disconnect after it
        0.00002 / 4,          // next level
    };
    double total = 1.0 - options_.kill_share - 0.27 - 0.08 - 0.03 - 0.004 - 0.0004 - 0.00005 - 0.00002;
    if (total < 0) total = 0;  // engine lines take what is left
    for (double w : weights) total += w;
    double r = rng_.Uniform() * total;
    int event = 0;
    for (; event < static_cast<int>(std::size(weights)); ++event) {
      if (r < weights[event]) break;
      r -= weights[event];
    }
    switch (event) {
      case 0: {
        const int killer = pool_.RandomOnline();
        lines_.Kill(line_, Dialect(), killer, pool_.RandomOnline(killer));
        return Emit();
      }
      case 1:
        return ListPlayers();
      case 2:
        lines_.Chat(line_, pool_.RandomOnline());
        return Emit();
      case 3: {
        const int killer = pool_.RandomOnline();
        const auto kind = static_cast<SpecialKill>(rng_.Below(kSpecialKillCount));
        lines_.Special(line_, kind, killer, pool_.RandomOnline(killer));
        return Emit();
      }
      case 4:
        lines_.ExcludedObjectKill(line_, Dialect(), pool_.RandomOnline());
        return Emit();
      case 5:
        return Churn();
      case 6:
        return Ban();
      case 7:
        return LoadLevel();
      default:
        break;
    }
    lines_.EngineLine(line_);
    Emit();
  }

  const GenOptions& options_;
  Sink& sink_;
  Rng rng_;
  PlayerPool pool_;
  LineMaker lines_;
  std::string line_;
  std::vector<PlannedEvent> planned_;
};

}  // namespace

bool Generate(const GenOptions& options, Sink& sink) {
  Story(options, sink).Run();
  return sink.Flush();
}

}  // namespace genlog
