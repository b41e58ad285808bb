#include "app/follow_driver.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <exception>

#include "app/qt_text.h"
#include "platform/paths.h"

namespace vigilog::app {

namespace {
constexpr int kPollMs = 500;  // the fallback when no change is signalled
}

FollowDriver::FollowDriver(const LoadRequest& request, ParsedLog& store,
                           bool by_hand, QObject* parent)
    : QObject(parent), store_(store), path_(Qs(PathToUtf8(request.path))) {
  // The follower takes the store to attach to it, then lends it back.
  follower_ = std::make_unique<LogFollower>(request, std::move(store), by_hand);
  follower_->SwapLog(store_);
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { SchedulePoll(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { SchedulePoll(); });
  Watch();
  timer_ = new QTimer(this);
  timer_->setInterval(kPollMs);
  connect(timer_, &QTimer::timeout, this, &FollowDriver::PollNow);
  timer_->start();
}

FollowDriver::~FollowDriver() = default;

void FollowDriver::Watch() {
  // A file renamed away or deleted drops out of the watcher; the folder's
  // notice brings its successor back in.
  const QFileInfo info(path_);
  if (!watcher_->files().contains(path_) && info.exists()) watcher_->addPath(path_);
  const QString folder = info.absolutePath();
  if (!watcher_->directories().contains(folder) && QFileInfo::exists(folder))
    watcher_->addPath(folder);
}

void FollowDriver::SchedulePoll() {
  // Bursts of notices (a server writing line by line) make one poll.
  if (scheduled_) return;
  scheduled_ = true;
  if (stopped_) return;
  QTimer::singleShot(50, this, [this] {
    scheduled_ = false;
    PollNow();
  });
}

void FollowDriver::Stop() {
  stopped_ = true;
  timer_->stop();
  watcher_->disconnect(this);
}

void FollowDriver::PollNow() {
  // The flag covers the handlers of `polled` too: a message box they show
  // runs an event loop in which the timer must not start a second poll.
  if (stopped_ || polling_ || (paused && paused())) return;
  polling_ = true;
  FollowUpdate update;
  follower_->SwapLog(store_);
  try {
    update = follower_->Poll();
  } catch (const std::exception& e) {
    update = FollowUpdate();
    update.kind = FollowKind::kReadError;
    update.message = e.what();
  }
  follower_->SwapLog(store_);
  bool keep_more = false;
  if (!stopped_) {
    Watch();
    if (update.kind != FollowKind::kNothingNew) emit polled(update);
  }
  if (!stopped_ && keeper_) {
    std::vector<KeepEvent> events;
    try {
      events = keeper_->Poll(keep_more);
    } catch (const std::exception& e) {
      events.push_back({KeepEventKind::kError, {}, 0, e.what()});
    }
    for (const KeepEvent& e : events)
      if (e.kind == KeepEventKind::kRefused) keeper_.reset();
    if (!events.empty()) emit kept(events);
  }
  // A burst is read in parts; the rest follows at once, between events.
  if ((update.more || keep_more) && !stopped_) SchedulePoll();
  polling_ = false;
}

}  // namespace vigilog::app
