// The section's worker keeps only the latest request: a player chosen while an
// earlier answer is still being looked up replaces it, and answers of older
// requests are dropped by their generation.
#include "app/other_logs_section.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "index/index_error.h"
#include "index/log_files.h"
#include "platform/paths.h"
#include "players/identity_matches.h"

namespace vigilog::app {
namespace {

// The full path of an entry's log, kept on column 2 under this role and read back on a double
// click.
constexpr int kPathRole = Qt::UserRole;

const QString kNoIndexNote = QStringLiteral(
    "Индекса логов нет. Чтобы видеть игрока в других логах, укажите папку "
    "логов на странице «Настройки», вкладка «Индекс логов», и нажмите "
    "«Обновить индекс».");

}  // namespace

OtherLogsSection::OtherLogsSection(QWidget* parent)
    : QGroupBox(QStringLiteral("В других логах"), parent) {
  setObjectName(QStringLiteral("OtherLogs"));
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setHeaderLabels({QStringLiteral("Ник"), QStringLiteral("Дата"),
                          QStringLiteral("Лог"), QStringLiteral("Общий хэш или IP")});
  list_->header()->setStretchLastSection(true);
  list_->setToolTip(QStringLiteral("Двойной щелчок открывает лог с этим игроком"));
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  note_->setVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(note_);
  layout->addWidget(list_, 1);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) {
            if (!item) return;
            // Column 2's role holds the full path, and column 0 holds the nick.
            emit openRequested(item->data(2, kPathRole).toString(), item->text(0));
          });
  // Started last: the worker uses only mutex_, wake_, next_ and quit_, which are declared before
  // worker_ and are already built.
  worker_ = std::thread([this] { Work(); });
}

OtherLogsSection::~OtherLogsSection() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that the worker's wait predicate cannot miss it; join then waits for
    // any Ask in progress.
    quit_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void OtherLogsSection::Clear() {
  // Raising the generation makes Apply drop any answer still in flight for an earlier request.
  ++generation_;
  list_->clear();
  note_->setVisible(false);
}

void OtherLogsSection::Show(const std::filesystem::path& db,
                            const std::string& nick,
                            const std::vector<std::string>& hashes,
                            const std::vector<std::string>& ips,
                            const std::string& this_log) {
  Clear();
  // The request carries the generation just raised by Clear. An empty this_log stays empty and is
  // not passed through IndexPathOf.
  Request r{generation_, db, nick, hashes, ips,
            this_log.empty() ? std::string()
                             : PathToUtf8(IndexPathOf(PathFromUtf8(this_log)))};
  {
    const std::lock_guard lock(mutex_);
    // Replaces any request the worker has not taken yet, so that request is never asked.
    next_ = std::move(r);
  }
  wake_.notify_all();
}

void OtherLogsSection::Work() {
  for (;;) {
    Request r;
    {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wake-ups, and quit wins over a pending request.
      wake_.wait(lock, [this] { return quit_ || next_.has_value(); });
      if (quit_) return;
      r = std::move(*next_);
      next_.reset();
    }
    // Asked outside the lock, so Show can queue a newer request while the index is being read.
    Answer answer = Ask(r);
    // The section outlives this thread (its destructor joins it), so the
    // queued call finds it.
    QMetaObject::invokeMethod(
        this,
        [this, generation = r.generation, answer = std::move(answer)] {
          Apply(generation, answer);
        },
        Qt::QueuedConnection);
  }
}

OtherLogsSection::Answer OtherLogsSection::Ask(const Request& r) {
  Answer a;
  try {
    IndexStore store(r.db, IndexStore::Mode::kRead);
    a.others = FindOtherNicks(store, r.nick, r.hashes, r.ips, r.this_log);
    // An empty result shows the kNoMatches note instead of an empty list.
    if (a.others.empty()) a.note = Qs(kNoMatches);
  } catch (const IndexError& e) {
    // A missing index gets the guidance note; any other index error shows its own message.
    a.note = e.kind() == IndexErrorKind::kMissing ? kNoIndexNote : Qs(e.what());
  } catch (const std::exception& e) {
    a.note = Qs(e.what());
  }
  return a;
}

void OtherLogsSection::Apply(std::uint64_t generation, const Answer& a) {
  // Answers of older requests are dropped. Example: Show for A (generation 1), then Show for B
  // (generation 2); A's answer arrives with 1 and is ignored.
  if (generation != generation_) return;
  list_->clear();
  note_->setVisible(a.note.has_value());
  if (a.note) note_->setText(*a.note);
  for (const OtherNick& o : a.others) {
    const QString path = Qs(o.path);
    auto* item = new QTreeWidgetItem(
        {Qs(o.nick), Qs(LocalDateText(o.modified)), QFileInfo(path).fileName(),
         Qs(o.shared)});
    // The column shows only the file name; the role keeps the full path, and the tooltip shows it
    // with native separators.
    item->setData(2, kPathRole, path);
    item->setToolTip(2, QDir::toNativeSeparators(path));
    list_->addTopLevelItem(item);
  }
  // Only the first three columns are fitted to their text, because the last one stretches.
  for (int c = 0; c < 3; ++c) list_->resizeColumnToContents(c);
  emit answered();
}

}  // namespace vigilog::app
