// Runs the loading pass on a worker thread while the user-interface thread
// keeps repainting in a local event loop: the progress bars move, the input
// of the windows is blocked, and the pass's questions (the edition dialog)
// are asked on the user-interface thread.
#pragma once

#include <QObject>
#include <functional>

#include "log/open_file_log.h"

namespace vigilog::app {

class LogLoader : public QObject {
  Q_OBJECT
 public:
  explicit LogLoader(QObject* parent = nullptr);

  // Runs OpenFileLog(request) and returns its result once the pass ended.
  // request.progress and request.choose_edition are set here.
  LoadResult Run(LoadRequest request);
  bool busy() const { return busy_; }

  // Asked on the user-interface thread when the pass needs the edition.
  std::function<EditionChoice()> choose_edition;

 signals:
  // Progress of the running pass, 0.0 to 1.0, on the user-interface thread.
  void progress(double fraction);

 private:
  bool busy_ = false;
};

}  // namespace vigilog::app
