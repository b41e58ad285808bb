// Page "Расширенные данные игроков" of the main window: the player list
// ListName2, the dossier's fourteen fields, the match list and the
// player-data box.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "log/log_follower.h"
#include "players/dossier.h"
#include "players/player_index.h"

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QTextEdit;

class QTimer;

namespace vigilog::app {

struct PagePeers;
class ValueLabel;
class OtherLogsSection;

class DossierPage : public QWidget {
  Q_OBJECT
 public:
  DossierPage(AppState& state, QWidget* parent = nullptr);
  ~DossierPage() override;

  // A new log was loaded into state.log (generation already bumped).
  void OnLogLoaded();
  // The open sequence emptied the views before a new load.
  void OnLogCleared();
  // Following the log: ListName2 was filled again in state.last_load; the
  // selection and the first entry in sight stay.
  void OnPlayersChanged();
  // Following the log: lines were appended. The index is built again (in the
  // background), and the dossier shown is shown again when its player is in
  // the new lines.
  void OnLogGrew(const FollowUpdate& update);

  // ListName2Click: the dossier of the selected ListName2 entry.
  void ListName2Click();
  // ListBox1Click: the dossier of the selected match.
  void MatchListClick();
  void SelectListName2Quietly(int row);
  // Selects `nick` in ListName2 and shows its dossier (after opening a log
  // from "В других логах"); false when the log has no such player.
  bool SelectPlayer(const QString& nick);
  std::optional<std::string> ListName2Selected() const;
  bool ListName2HasEntries() const;
  void SetIdentityText(const std::vector<std::string>& lines);
  void ClearIdentityText();

  QListWidget* list_name2() const { return list_name2_; }
  QListWidget* match_list() const { return match_list_; }
  QTextEdit* data_box() const { return data_box_; }
  OtherLogsSection* other_logs() const { return other_logs_; }
  QGroupBox* dossier_group() const { return group_; }
  // "Досье готовится…": shown while a dossier asked for waits for the index.
  QLabel* pending_note() const { return pending_note_; }
  // Caption and value labels of the fourteen fields, in the order of the page.
  // A value too wide for its room is elided, with the whole value as tooltip.
  const std::vector<QLabel*>& captions() const { return captions_; }
  const std::vector<ValueLabel*>& values() const { return values_; }
  QMenu* player_menu() const { return player_menu_; }
  QAction* player_copy_action() const { return player_copy_; }
  QMenu* data_menu() const { return data_menu_; }
  QAction* data_copy_action() const { return data_copy_; }
  void PreparePlayerMenu();
  void PrepareDataMenu();
  // Whether the index of the current load is built, so a dossier asked for
  // now is shown at once (the benchmark's milestone).
  bool IndexReady() const;

  // Replaceable for tests: builds the index on the build's thread (a test
  // holds the build back with it).
  std::function<std::unique_ptr<PlayerIndex>(const ParsedLog&)> build_index;

 public slots:
  // The dossier page was entered: ListName2Click.
  void RebuildDossier();

 signals:
  // DossierNick changed (the main window rebuilds page 0 when it is shown).
  void dossierChanged(const QString& nick);
  // A build of the current load's index has ended (on this thread).
  void indexBuilt();

 private:
  void BuildUi();
  void ShowDossier(const PlayerDossier& dossier);
  // The loading pass's clearing: every field "нет данных", box and matches empty.
  void ClearDossier();
  // The index of the current load; nullptr while its build is under way
  // (indexBuilt says when it has ended). Without a build it is built here.
  const PlayerIndex* ReadyIndex();
  // The dossier of `nick` in the page, the section of other logs and the
  // other page's box.
  void FillDossier(const PlayerIndex& index, const std::string& nick);
  // The index build has ended: the dossier asked for meanwhile is shown.
  void ShowWaitingDossier();

  AppState& state_;
  std::shared_ptr<PagePeers> peers_;
  // The index of the current load is built on a thread of its own right after
  // the load, from a copy of the stores it reads (the copy shares the text),
  // so the first dossier of a big log does not stall the window.
  struct PendingIndex {
    std::mutex mutex;
    std::unique_ptr<PlayerIndex> index;
    bool done = false;
  };
  // Builds the index from `snapshot` (the stores of the current load, the
  // copy the load's jobs share) on a thread of its own.
  void StartIndexBuild(std::shared_ptr<const ParsedLog> snapshot);
  void StartGrowthBuild();
  // Starts a build for the grown stores now, or when the last one is old
  // enough (sooner when the dossier shown is waiting for it).
  void ScheduleGrowthBuild();
  void CheckGrowthBuild();
  // The dossier of state.dossier_nick again, from the current index, without
  // touching the other page's selection.
  void RefreshShownDossier();

  std::unique_ptr<PlayerIndex> index_;
  std::uint64_t index_generation_ = 0;
  std::shared_ptr<PendingIndex> pending_;
  std::uint64_t pending_generation_ = 0;
  // The dossier asked for last while the index was being built; one of an
  // earlier load is dropped.
  struct WaitingDossier {
    std::string nick;
    std::uint64_t generation = 0;
  };
  std::optional<WaitingDossier> waiting_;
  // Following: a build for grown stores runs; the stores grew again since.
  bool growth_build_running_ = false;
  bool grown_since_build_ = false;
  bool refresh_shown_ = false;
  QTimer* growth_timer_ = nullptr;
  // Builds for a growing log start at most this often: every poll of a log
  // that grows fast would otherwise keep a core busy rebuilding the index.
  QTimer* throttle_timer_ = nullptr;
  QElapsedTimer since_build_;
  // Builds under way or ended; joined when ended or when the page goes.
  std::vector<std::pair<std::thread, std::shared_ptr<PendingIndex>>> index_threads_;
  QListWidget* list_name2_ = nullptr;
  QGroupBox* group_ = nullptr;
  std::vector<QLabel*> captions_;
  std::vector<ValueLabel*> values_;
  QLabel* pending_note_ = nullptr;
  QLabel* matches_caption_ = nullptr;
  QListWidget* match_list_ = nullptr;
  QTextEdit* data_box_ = nullptr;
  OtherLogsSection* other_logs_ = nullptr;
  QMenu* player_menu_ = nullptr;
  QAction* player_copy_ = nullptr;
  QMenu* data_menu_ = nullptr;
  QAction* data_copy_ = nullptr;
};

}  // namespace vigilog::app
