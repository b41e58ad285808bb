// Section "В других логах" of the dossier page: the other nicks that used the
// player's hashes or IPs in other indexed logs, each with its latest log and
// date. The index is asked on a thread of its own; a double click asks for
// that log to be opened with that player selected.
#pragma once

#include <QGroupBox>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "index/seen.h"

class QLabel;
class QTreeWidget;

namespace vigilog::app {

class OtherLogsSection : public QGroupBox {
  Q_OBJECT
 public:
  explicit OtherLogsSection(QWidget* parent = nullptr);
  ~OtherLogsSection() override;

  // Looks up the player's values in the index `db`; `this_log` is the open
  // log, whose own matches the page shows already.
  void Show(const std::filesystem::path& db, const std::string& nick,
            const std::vector<std::string>& hashes,
            const std::vector<std::string>& ips, const std::string& this_log);
  void Clear();

  QTreeWidget* list() const { return list_; }
  QLabel* note() const { return note_; }

 signals:
  // The user double-clicked an entry: open `path` and select `nick`.
  void openRequested(const QString& path, const QString& nick);
  // An answer (or the note) is shown; for tests and screenshots.
  void answered();

 private:
  struct Request {
    std::uint64_t generation = 0;
    std::filesystem::path db;
    std::string nick;
    std::vector<std::string> hashes, ips;
    std::string this_log;
  };
  struct Answer {
    std::vector<OtherNick> others;
    std::optional<QString> note;  // instead of the list
  };
  void Work();
  static Answer Ask(const Request& request);
  void Apply(std::uint64_t generation, const Answer& answer);

  QTreeWidget* list_;
  QLabel* note_;
  std::uint64_t generation_ = 0;  // of the latest Show or Clear
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> next_;  // under mutex_
  bool quit_ = false;            // under mutex_
  std::thread worker_;
};

}  // namespace vigilog::app
