// Following the open log while the server writes it: a LogFollower polled on
// the user-interface thread when the file system says the file or its folder
// changed, and every half second in any case (network folders and Wine do
// not always say). The store lives in the window's state; it is lent to the
// follower for each poll.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "keep/log_keeper.h"
#include "log/log_follower.h"

class QFileSystemWatcher;
class QTimer;

namespace vigilog::app {

class FollowDriver : public QObject {
  Q_OBJECT
 public:
  // Follows `request.path` from `store`, the store of the last pass over it;
  // `by_hand` tells whether its GameBuild was chosen by hand.
  FollowDriver(const LoadRequest& request, ParsedLog& store, bool by_hand,
               QObject* parent = nullptr);
  ~FollowDriver() override;

  // Polls now (also what the watcher and the timer do). Skipped while
  // `paused` says so (a load is running) and while a poll is under way (the
  // edition dialog of a poll runs an event loop).
  void PollNow();
  std::function<bool()> paused;

  // No poll after this; the driver is then deleted later (it may be the
  // sender of the signal being handled).
  void Stop();

  bool game_build_by_hand() const { return follower_->game_build_by_hand(); }

  // Keeps the server's sessions of the log beside the following (the
  // setting "Архив логов сервера"): polled after the follower.
  void SetKeeper(std::unique_ptr<LogKeeper> keeper) { keeper_ = std::move(keeper); }
  bool keeping() const { return keeper_ != nullptr; }

 signals:
  // After every poll that found something (kNothingNew is not signalled).
  void polled(const vigilog::FollowUpdate& update);
  // What the keeper did at a poll (nothing is signalled for no event). A
  // refusal (another keeper holds the log and folder) ends the keeping.
  void kept(const std::vector<vigilog::KeepEvent>& events);

 private:
  void Watch();
  void SchedulePoll();

  ParsedLog& store_;
  std::unique_ptr<LogFollower> follower_;
  std::unique_ptr<LogKeeper> keeper_;
  QString path_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* timer_ = nullptr;
  bool polling_ = false;
  bool scheduled_ = false;
  bool stopped_ = false;
};

}  // namespace vigilog::app
