// "Обновить индекс" as a background job: IndexFolder on a thread of its own
// with a stop token; its progress is polled by the user-interface thread, and
// its result comes back as a queued call tagged with the run's generation, so
// a result of an earlier run is never taken for the current one.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "index/indexer.h"

namespace vigilog::app {

struct IndexJobResult {
  bool ok = false;
  IndexSummary summary;
  QString error;  // when not ok: the index's or the system's message
};

class IndexJob : public QObject {
  Q_OBJECT
 public:
  explicit IndexJob(QObject* parent = nullptr);
  ~IndexJob() override;  // stops a run and waits for its thread

  // Starts a run; false while one runs. request.progress and request.stop
  // are set here.
  bool Start(IndexRequest request);
  // Asks the run to end after the log it is writing.
  void Stop();
  bool running() const { return running_; }
  const IndexJobResult& result() const { return result_; }

 signals:
  void progress(double fraction);  // on the user-interface thread
  void finished();                 // result() holds the outcome

 private:
  void Join();

  struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<int> progress{0};
  };
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  QTimer poll_;
  int shown_ = -1;
  std::uint64_t generation_ = 0;
  bool running_ = false;
  IndexJobResult result_;
};

}  // namespace vigilog::app
