// The loading pass off the user-interface thread.
#include "app/log_loader.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "app/input_blocker.h"

namespace vigilog::app {

namespace {

// Progress travels as an integer so that the worker only stores it; the
// user-interface thread reads it on its own rhythm.
constexpr int kProgressScale = 1 << 20;
constexpr int kProgressPollMs = 40;

}  // namespace

LogLoader::LogLoader(QObject* parent) : QObject(parent) {}

LoadResult LogLoader::Run(LoadRequest request) {
  busy_ = true;
  InputBlocker blocker;
  auto fraction = std::make_shared<std::atomic<int>>(0);
  request.progress = [fraction](double f) {
    fraction->store(static_cast<int>(f * kProgressScale),
                    std::memory_order_relaxed);
  };
  if (choose_edition) {
    request.choose_edition = [this] {
      EditionChoice choice;
      // The pass waits for the answer, as it waits for the dialog.
      QMetaObject::invokeMethod(
          this, [this, &choice] { choice = choose_edition(); },
          Qt::BlockingQueuedConnection);
      return choice;
    };
  }

  LoadResult result;
  QEventLoop loop;
  QTimer poll;
  int shown = -1;
  connect(&poll, &QTimer::timeout, this, [this, fraction, &shown] {
    const int now = fraction->load(std::memory_order_relaxed);
    if (now == shown) return;
    shown = now;
    emit progress(static_cast<double>(now) / kProgressScale);
  });
  std::unique_ptr<QThread> worker(
      QThread::create([&result, &request] { result = OpenFileLog(request); }));
  connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
          Qt::QueuedConnection);
  emit progress(0.0);
  poll.start(kProgressPollMs);
  worker->start();
  loop.exec();
  worker->wait();
  poll.stop();
  emit progress(1.0);
  busy_ = false;
  return result;
}

}  // namespace vigilog::app
