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

 signals:
  // After every poll that found something (kNothingNew is not signalled).
  void polled(const vigilog::FollowUpdate& update);

 private:
  void Watch();
  void SchedulePoll();

  ParsedLog& store_;
  std::unique_ptr<LogFollower> follower_;
  QString path_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* timer_ = nullptr;
  bool polling_ = false;
  bool scheduled_ = false;
  bool stopped_ = false;
};

}  // namespace vigilog::app
