// The index sub-page: the folder choice lives in [index] of options.ini and
// is saved when an update starts; the job reports through IndexJob.
#include "app/index_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/index_job.h"
#include "app/path_field.h"
#include "app/qt_text.h"
#include "index/index_settings.h"
#include "index/index_store.h"
#include "platform/paths.h"
#include "settings/settings_store.h"
#include "tables/ini_file.h"

namespace vigilog::app {
namespace {

// The failed logs named under the summary, at most this many.
constexpr int kFailedShown = 5;

// Builds the status text: the heading tells a stopped run from a finished one, then come the four
// counts, then at most kFailedShown failed logs, each as path and error.
QString SummaryText(const IndexSummary& s) {
  QString text = QStringLiteral("%1: прочитано логов %2, без изменений %3, "
                                "удалено из индекса %4, не прочитано %5.")
                     .arg(s.stopped ? QStringLiteral("Обновление остановлено")
                                    : QStringLiteral("Индекс обновлён"))
                     .arg(s.indexed)
                     .arg(s.unchanged)
                     .arg(s.removed)
                     .arg(s.failed.size());
  if (!s.failed.empty()) {
    text += QStringLiteral(
        "\nНе прочитанные логи будут прочитаны при следующем обновлении:");
    int shown = 0;
    for (const FailedLog& f : s.failed) {
      // With 7 failed logs the check meets shown == 5 at the sixth, so five are named and "…" ends
      // the list; with exactly 5 the loop ends without the ellipsis.
      if (shown++ == kFailedShown) {
        text += QStringLiteral("\n…");
        break;
      }
      text += "\n" + Qs(f.path) + ": " + Qs(f.error);
    }
  }
  return text;
}

}  // namespace

IndexPanel::IndexPanel(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  // The folder field and the check box start from the settings read here.
  const IndexSettings settings =
      ReadIndexSettings(state_.config_dir / kOptionsFileName);
  folder_ = new PathField(PathField::Kind::kFolder,
                          QStringLiteral("Папка логов для индекса"), this);
  folder_->setObjectName(QStringLiteral("IndexFolder"));
  folder_->SetText(Qs(settings.folder));
  subfolders_ = new QCheckBox(QStringLiteral("Включая вложенные папки"), this);
  subfolders_->setChecked(settings.subfolders);
  update_ = new QPushButton(QStringLiteral("Обновить индекс"), this);
  update_->setObjectName(QStringLiteral("UpdateIndexButton"));
  stop_ = new QPushButton(QStringLiteral("Остановить"), this);
  stop_->setEnabled(false);
  progress_ = new QProgressBar(this);
  // The job's fraction is scaled by 1000 in the progress handler below, so 0.4375 shows as 437 of
  // this range.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  // The buttons keep their width whether the bar shows or not.
  QSizePolicy keep = progress_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  progress_->setSizePolicy(keep);
  // Hidden until SetRunning(true).
  progress_->setVisible(false);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* about = new QLabel(
      QStringLiteral(
          "Индекс связывает ники, хэши и IP всех логов папки, чтобы в "
          "расширенных данных игрока был виден раздел «В других логах». "
          "Обновление читает только новые и изменённые логи."),
      this);
  about->setWordWrap(true);
  auto* file = new QLabel(
      QStringLiteral("Файл индекса: ") +
          QDir::toNativeSeparators(
              Qs(PathToUtf8(state_.config_dir / kIndexFileName))),
      this);
  file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  file->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(update_);
  buttons->addWidget(stop_);
  buttons->addWidget(progress_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(about);
  layout->addWidget(new QLabel(QStringLiteral("Папка логов:"), this));
  layout->addWidget(folder_);
  layout->addWidget(subfolders_);
  layout->addWidget(file);
  layout->addLayout(buttons);
  layout->addWidget(status_);
  layout->addStretch(1);

  job_ = new IndexJob(this);
  connect(update_, &QPushButton::clicked, this, &IndexPanel::UpdateIndex);
  // Stop only asks the job to end after the log it is writing; the buttons come back through
  // finished and OnFinished, not here.
  connect(stop_, &QPushButton::clicked, job_, &IndexJob::Stop);
  connect(job_, &IndexJob::progress, this, [this](double f) {
    progress_->setValue(static_cast<int>(f * 1000));
  });
  connect(job_, &IndexJob::finished, this, &IndexPanel::OnFinished);
}

// The folder and subfolder controls are disabled while a run uses them, and only one of Update and
// Stop is enabled at a time.
void IndexPanel::SetRunning(bool running) {
  update_->setEnabled(!running);
  stop_->setEnabled(running);
  folder_->setEnabled(!running);
  subfolders_->setEnabled(!running);
  progress_->setVisible(running);
}

void IndexPanel::UpdateIndex() {
  // A second click during a run does nothing; Start would refuse it as well.
  if (job_->running()) return;
  const QString folder = folder_->text().trimmed();
  // An empty or all-space folder saves nothing and starts no run.
  if (folder.isEmpty()) {
    status_->setText(QStringLiteral("Укажите папку логов."));
    return;
  }
  // The choice is written before the run; if writing fails, a critical box shows the error and no
  // run starts.
  try {
    WriteIndexSettings(state_.config_dir / kOptionsFileName,
                       {folder.toStdString(), subfolders_->isChecked()});
  } catch (const IniWriteError& error) {
    QMessageBox::critical(window(), QString(), Qs(error.what()));
    return;
  }
  IndexRequest request;
  // QString::toStdString gives UTF-8, which PathFromUtf8 expects.
  request.dir = PathFromUtf8(folder.toStdString());
  request.recursive = subfolders_->isChecked();
  request.db_path = state_.config_dir / kIndexFileName;
  status_->setText(QStringLiteral("Индекс обновляется…"));
  SetRunning(true);
  // Start's result is not checked, because the running() check above already ruled out a run in
  // progress.
  job_->Start(std::move(request));
}

void IndexPanel::OnFinished() {
  SetRunning(false);
  const IndexJobResult& r = job_->result();
  // A stopped run still counts as ok and shows its summary, so indexUpdated is emitted for it too;
  // a failed run shows only the error message.
  status_->setText(r.ok ? SummaryText(r.summary) : r.error);
  if (r.ok) emit indexUpdated();
}

}  // namespace vigilog::app
