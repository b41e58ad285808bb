// The index job: the worker only stores its progress and hands in its result
// queued; nothing on the user-interface thread waits for it, except the
// destructor, which stops it first.
#include "app/index_job.h"

#include <QMetaObject>

#include "index/index_error.h"
#include "platform/paths.h"

namespace vigilog::app {
namespace {
constexpr int kProgressScale = 1 << 20;
constexpr int kProgressPollMs = 100;
}  // namespace

IndexJob::IndexJob(QObject* parent) : QObject(parent) {
  poll_.setInterval(kProgressPollMs);
  connect(&poll_, &QTimer::timeout, this, [this] {
    if (!shared_) return;
    const int now = shared_->progress.load(std::memory_order_relaxed);
    if (now == shown_) return;
    shown_ = now;
    emit progress(static_cast<double>(now) / kProgressScale);
  });
}

IndexJob::~IndexJob() {
  Stop();
  Join();
}

void IndexJob::Join() {
  if (thread_.joinable()) thread_.join();
}

void IndexJob::Stop() {
  if (shared_) shared_->stop = true;
}

bool IndexJob::Start(IndexRequest request) {
  if (running_) return false;
  Join();  // a run that ended has handed in its result already
  auto shared = std::make_shared<Shared>();
  shared_ = shared;
  const std::uint64_t generation = ++generation_;
  request.stop = &shared->stop;
  request.progress = [shared](double f) {
    shared->progress.store(static_cast<int>(f * kProgressScale),
                           std::memory_order_relaxed);
  };
  running_ = true;
  shown_ = -1;
  emit progress(0.0);
  poll_.start();
  thread_ = std::thread([this, shared, generation, request = std::move(request)] {
    IndexJobResult r;
    try {
      r.summary = IndexFolder(request);
      r.ok = true;
    } catch (const IndexError& e) {
      r.error = QString::fromStdString(e.what());
    } catch (const std::filesystem::filesystem_error& e) {
      r.error = QString::fromStdString(PathToUtf8(e.path1()) + ": " +
                                       e.code().message());
    } catch (const std::exception& e) {
      r.error = QString::fromStdString(e.what());
    }
    // The object outlives the thread (its destructor joins), so the queued
    // call finds it; a result of an earlier generation is dropped there.
    QMetaObject::invokeMethod(
        this,
        [this, generation, r = std::move(r)]() mutable {
          if (generation != generation_) return;
          poll_.stop();
          running_ = false;
          result_ = std::move(r);
          emit progress(1.0);
          emit finished();
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace vigilog::app
