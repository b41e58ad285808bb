#include "app/dossier_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

#include "app/copy_menu.h"
#include "app/focus_follows_pointer.h"
#include "app/identity_box.h"
#include "app/other_logs_section.h"
#include "app/page_peers.h"
#include "app/player_list_delegate.h"
#include "app/job_snapshot.h"
#include "app/qt_text.h"
#include "app/shots_page.h"
#include "app/value_label.h"
#include "index/index_store.h"
#include "output/copy_texts.h"
#include "players/identity_matches.h"
#include "players/list_marks.h"

namespace vigilog::app {
namespace {

// Field order of the page; the first five are identity values, the rest counters.
const char* const kCaptions[] = {"Ник:",      "Хэш:",     "IP:",      "ID сессии:",       "Пинг:",
                                 "Попаданий:", "Смертей:", "В голову:", "В глаз:",          "Ножом:",
                                 "Гранатой:",  "От потери крови:", "От аномалий:", "Самоубийств:"};
constexpr int kFieldCount = 14;
constexpr int kValueFields = 5;
constexpr int kFirstCounter = 5;

}  // namespace

DossierPage::DossierPage(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), peers_(PeersOf(state)) {
  peers_->dossier = this;
  BuildUi();
  connect(this, &DossierPage::indexBuilt, this, &DossierPage::ShowWaitingDossier);
}

DossierPage::~DossierPage() {
  if (peers_->dossier == this) peers_->dossier = nullptr;
  for (auto& [thread, pending] : index_threads_) thread.join();
}

void DossierPage::BuildUi() {
  list_name2_ = new QListWidget(this);
  list_name2_->setObjectName(QStringLiteral("ListName2"));
  MakeOwnerDrawnList(list_name2_, state_);
  list_name2_->setMinimumWidth(150);
  connect(list_name2_, &QListWidget::itemSelectionChanged, this, [this] { ListName2Click(); });
  connect(list_name2_, &QListWidget::itemDoubleClicked, this, [this] {
    if (peers_->shots) peers_->shots->KillerFrags();
  });

  group_ = new QGroupBox(QStringLiteral("Данные игрока"), this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  for (int i = 0; i < kFieldCount; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(kCaptions[i]), group_);
    auto* value = new ValueLabel(i < kValueFields ? Qs(kNoData) : QStringLiteral("0"), group_);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Identity values on the left, the counters in two columns beside them.
    const int row = i % 5;
    const int col = 2 * (i / 5);
    grid->addWidget(caption, row, col);
    grid->addWidget(value, row, col + 1);
    captions_.push_back(caption);
    values_.push_back(value);
  }
  grid->setColumnStretch(1, 1);
  pending_note_ = new QLabel(QStringLiteral("Досье готовится…"), group_);
  pending_note_->setVisible(false);
  matches_caption_ = new QLabel(QStringLiteral("Совпадение хэша или IP с другими никами:"), group_);
  match_list_ = new QListWidget(group_);
  match_list_->setObjectName(QStringLiteral("ListBox1"));
  MakeOwnerDrawnList(match_list_, state_);
  connect(match_list_, &QListWidget::itemClicked, this, [this] { MatchListClick(); });
  auto* group_layout = new QVBoxLayout(group_);
  group_layout->addLayout(grid);
  group_layout->addWidget(pending_note_);
  group_layout->addWidget(matches_caption_);
  group_layout->addWidget(match_list_, 1);

  data_box_ = NewDataBox(this, QStringLiteral("RichEdit2"));

  auto* right = new QSplitter(Qt::Vertical, this);
  right->addWidget(group_);
  right->addWidget(data_box_);
  other_logs_ = new OtherLogsSection(this);
  right->addWidget(other_logs_);
  right->setChildrenCollapsible(false);
  right->setStretchFactor(0, 1);
  right->setMinimumWidth(480);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(list_name2_);
  split->addWidget(right);
  split->setChildrenCollapsible(false);
  split->setStretchFactor(1, 1);
  split->setSizes({180, 600});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);

  FocusFollowsPointer(list_name2_);
  FocusFollowsPointer(data_box_);

  std::tie(player_menu_, player_copy_) =
      AddCopyMenu(this, list_name2_, QStringLiteral("Копировать ник"), [this] { PreparePlayerMenu(); });
  connect(player_copy_, &QAction::triggered, this, [this] {
    const auto entry = ListName2Selected();
    if (entry) QApplication::clipboard()->setText(Qs(PlayerEntryCopyText(*entry)));
  });
  std::tie(data_menu_, data_copy_) =
      AddCopyMenu(this, data_box_, QStringLiteral("Копировать"), [this] { PrepareDataMenu(); });
  connect(data_copy_, &QAction::triggered, data_box_, &QTextEdit::copy);
}

void DossierPage::OnLogCleared() {}

void DossierPage::ClearDossier() {
  ClearIdentityText();
  match_list_->clear();
  other_logs_->Clear();
  for (ValueLabel* value : values_) value->SetValue(Qs(kNoData));
  pending_note_->setVisible(false);
  captions_[kFirstCounter]->setText(QString::fromUtf8(kCaptions[kFirstCounter]));
}

void DossierPage::OnLogLoaded() {
  growth_build_running_ = false;
  grown_since_build_ = false;
  refresh_shown_ = false;
  if (growth_timer_) growth_timer_->stop();
  if (throttle_timer_) throttle_timer_->stop();
  since_build_.invalidate();
  index_.reset();
  // The build starts once the load's snapshot is there (of a big log, a
  // moment after the list is shown); a dossier asked for starts it at once.
  // A build started meanwhile for the same load (a followed log that grew)
  // reads newer stores: this one is not needed then.
  WithJobSnapshot(state_, this, [this, generation = state_.generation](std::shared_ptr<const ParsedLog> snapshot) {
    const bool started = (pending_ && pending_generation_ == generation) ||
                         (index_ && index_generation_ == generation);
    if (generation == state_.generation && !started) StartIndexBuild(std::move(snapshot));
  });
  // Opening a log clears the page: the fourteen fields say "нет данных" and the box is
  // empty until a player of this pass is chosen.
  ClearDossier();
  const QSignalBlocker block(list_name2_);
  list_name2_->clear();
  for (std::string_view entry : state_.last_load.list_name2) list_name2_->addItem(Qs(entry));
  const auto row2 = ListName2IndexOf(state_.last_load.list_name_selected);
  list_name2_->setCurrentRow(row2 ? *row2 : -1);
  if (!row2) list_name2_->clearSelection();
}

void DossierPage::OnPlayersChanged() {
  RefillListKeepingPlace(list_name2_, state_.last_load.list_name2);
}

void DossierPage::OnLogGrew(const FollowUpdate& update) {
  const ParsedLog& log = state_.log;
  const bool grew = update.first_new_kill < log.kill_lines.size() ||
                    update.first_new_session < log.session_lines.size() ||
                    update.first_new_ban < log.ban_lines.size() ||
                    update.first_new_special < log.special_kill_lines.size();
  if (!grew) return;
  // Is the player shown in the new lines?
  const std::string& nick = state_.dossier_nick;
  bool touched = false;
  if (!nick.empty()) {
    auto scan = [&](const LineViews& lines, std::size_t from) {
      for (std::size_t i = from; i < lines.size() && !touched; ++i)
        touched = lines[i].find(nick) != std::string_view::npos;
    };
    scan(log.kill_lines, update.first_new_kill);
    scan(log.session_lines, update.first_new_session);
    scan(log.ban_lines, update.first_new_ban);
    scan(log.special_kill_lines, update.first_new_special);
  }
  refresh_shown_ = refresh_shown_ || touched;
  // The index of before is stale: a dossier asked for now is shown when the
  // build under way ends, or builds one.
  index_.reset();
  if (growth_build_running_) {
    grown_since_build_ = true;
    return;
  }
  ScheduleGrowthBuild();
}

void DossierPage::ScheduleGrowthBuild() {
  constexpr qint64 kShownMs = 1000;   // the dossier shown has new lines
  constexpr qint64 kIdleMs = 10000;   // only a later click would need it
  const qint64 wait = refresh_shown_ ? kShownMs : kIdleMs;
  const qint64 since = since_build_.isValid() ? since_build_.elapsed() : wait;
  if (since >= wait) {
    if (throttle_timer_) throttle_timer_->stop();
    StartGrowthBuild();
    return;
  }
  if (!throttle_timer_) {
    throttle_timer_ = new QTimer(this);
    throttle_timer_->setSingleShot(true);
    connect(throttle_timer_, &QTimer::timeout, this, [this] {
      if (!growth_build_running_) StartGrowthBuild();
    });
  }
  const int remaining = static_cast<int>(wait - since);
  if (!throttle_timer_->isActive() || throttle_timer_->remainingTime() > remaining)
    throttle_timer_->start(remaining);
}

void DossierPage::StartGrowthBuild() {
  index_.reset();
  grown_since_build_ = false;
  growth_build_running_ = true;
  StartIndexBuild(JobSnapshot(state_));
  if (!growth_timer_) {
    growth_timer_ = new QTimer(this);
    growth_timer_->setInterval(100);
    connect(growth_timer_, &QTimer::timeout, this, &DossierPage::CheckGrowthBuild);
  }
  growth_timer_->start();
}

void DossierPage::CheckGrowthBuild() {
  // No build pending: a dossier asked for took it already.
  if (pending_) {
    const std::lock_guard<std::mutex> lock(pending_->mutex);
    if (!pending_->done) return;
  }
  growth_timer_->stop();
  growth_build_running_ = false;
  since_build_.start();
  if (grown_since_build_) {
    grown_since_build_ = false;
    ScheduleGrowthBuild();
    return;
  }
  if (refresh_shown_) {
    refresh_shown_ = false;
    RefreshShownDossier();
  }
}

void DossierPage::RefreshShownDossier() {
  const std::string nick = state_.dossier_nick;
  // Called once the build has ended, so the index is there.
  const PlayerIndex* index = ReadyIndex();
  if (nick.empty() || !index) return;
  const PlayerDossier dossier = BuildDossier(state_.log, *index, nick);
  match_list_->clear();
  ShowDossier(dossier);
  SetIdentityText(dossier.identity_text);
}

void DossierPage::StartIndexBuild(std::shared_ptr<const ParsedLog> snapshot) {
  // Builds of earlier loads that have ended are joined now; the others when
  // they are found ended at a later load, or when the page goes.
  std::erase_if(index_threads_, [](auto& entry) {
    bool done;
    {
      const std::lock_guard<std::mutex> lock(entry.second->mutex);
      done = entry.second->done;
    }
    if (done) entry.first.join();
    return done;
  });
  auto pending = std::make_shared<PendingIndex>();
  pending_ = pending;
  pending_generation_ = state_.generation;
  // The page joins its builds before it goes, so the notice may name it.
  std::thread build([this, snapshot = std::move(snapshot), pending, generation = state_.generation,
                     build_index = build_index] {
    auto index = build_index ? build_index(*snapshot) : std::make_unique<PlayerIndex>(*snapshot);
    {
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->index = std::move(index);
      pending->done = true;
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { if (generation == state_.generation) emit indexBuilt(); },
        Qt::QueuedConnection);
  });
  index_threads_.emplace_back(std::move(build), pending);
}

const PlayerIndex* DossierPage::ReadyIndex() {
  // One pass over the stores per load; every dossier after it is a lookup.
  if (index_ && index_generation_ == state_.generation) return index_.get();
  // A build still waiting for the load's snapshot starts now.
  FinishJobSnapshot(state_);
  if (pending_ && pending_generation_ == state_.generation) {
    // The window does not wait for the build: the dossier comes when it ends.
    const std::lock_guard<std::mutex> lock(pending_->mutex);
    if (!pending_->done) return nullptr;
    index_ = std::move(pending_->index);
  } else {
    index_ = std::make_unique<PlayerIndex>(state_.log);
  }
  pending_.reset();
  index_generation_ = state_.generation;
  return index_.get();
}

bool DossierPage::IndexReady() const {
  if (index_ && index_generation_ == state_.generation) return true;
  if (!pending_ || pending_generation_ != state_.generation) return false;
  const std::lock_guard<std::mutex> lock(pending_->mutex);
  return pending_->done;
}

std::optional<std::string> DossierPage::ListName2Selected() const {
  const QList<QListWidgetItem*> selected = list_name2_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return selected.first()->text().toStdString();
}

bool DossierPage::ListName2HasEntries() const { return list_name2_->count() > 0; }

void DossierPage::SelectListName2Quietly(int row) {
  const QSignalBlocker block(list_name2_);
  list_name2_->setCurrentRow(row);
  if (row < 0) list_name2_->clearSelection();
  list_name2_->viewport()->update();
}

void DossierPage::SetIdentityText(const std::vector<std::string>& lines) {
  ShowIdentityLines(data_box_, lines);
}

void DossierPage::ClearIdentityText() { data_box_->clear(); }

void DossierPage::ShowDossier(const PlayerDossier& d) {
  const std::string* fields[] = {&d.nick, &d.hash, &d.ip, &d.session_id, &d.ping,
                                 &d.first_counter, &d.deaths, &d.head_shots, &d.eye_shots,
                                 &d.knife_kills, &d.grenade_kills, &d.bleeding_deaths,
                                 &d.anomaly_deaths, &d.suicides};
  for (int i = 0; i < kFieldCount; ++i) values_[i]->SetValue(Qs(*fields[i]));
  captions_[kFirstCounter]->setText(Qs(d.first_counter_caption));
  for (const std::string& entry : MatchListEntries(d.matches)) match_list_->addItem(Qs(entry));
  match_list_->setCurrentRow(-1);
  match_list_->clearSelection();
}

void DossierPage::ListName2Click() {
  const std::optional<std::string> nick = ListName2Selected();
  if (!nick) return;
  const int row = list_name2_->row(list_name2_->selectedItems().first());
  ClearIdentityText();
  if (peers_->shots) peers_->shots->ClearIdentityText();
  match_list_->clear();
  values_[0]->SetValue(Qs(*nick));
  state_.dossier_nick = *nick;
  // The lists are in step at once, so page 0 shown meanwhile builds the table
  // of this player.
  if (peers_->shots) {
    peers_->shots->SelectListNameQuietly(ListNameIndexOf(row));
    peers_->shots->ApplyFragButtons(FragButtonRule(state_.log.kill_format));
  }
  const PlayerIndex* index = ReadyIndex();
  if (!index) {
    // Asked for before the index is built: the page says so, with no value of
    // the player shown before, and the dossier fills in when the build ends.
    waiting_ = WaitingDossier{*nick, state_.generation};
    for (int i = 1; i < kFieldCount; ++i) values_[i]->SetValue(QString());
    other_logs_->Clear();
    pending_note_->setVisible(true);
    return;
  }
  waiting_.reset();
  FillDossier(*index, *nick);
}

void DossierPage::FillDossier(const PlayerIndex& index, const std::string& nick) {
  pending_note_->setVisible(false);
  const PlayerDossier dossier = BuildDossier(state_.log, index, nick);
  ShowDossier(dossier);
  other_logs_->Show(state_.config_dir / kIndexFileName, nick, dossier.hashes,
                    dossier.ips, state_.log.current_log_path);
  SetIdentityText(dossier.identity_text);
  if (peers_->shots) peers_->shots->SetIdentityText(dossier.identity_text);
  emit dossierChanged(Qs(nick));
}

void DossierPage::ShowWaitingDossier() {
  if (!waiting_) return;
  if (waiting_->generation != state_.generation) {
    waiting_.reset();  // asked for in an earlier log
    return;
  }
  // A newer build (the followed log grew) is under way: its end shows it.
  const PlayerIndex* index = ReadyIndex();
  if (!index) return;
  const WaitingDossier request = std::move(*waiting_);
  waiting_.reset();
  FillDossier(*index, request.nick);
}

void DossierPage::MatchListClick() {
  const QList<QListWidgetItem*> selected = match_list_->selectedItems();
  QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
  if (!item || item->text() == Qs(kNoMatches)) return;
  int found = -1;
  for (int i = 0; i < list_name2_->count(); ++i) {
    if (list_name2_->item(i)->text() == item->text()) {
      found = i;
      break;
    }
  }
  SelectListName2Quietly(found);
  ListName2Click();
}

void DossierPage::RebuildDossier() { ListName2Click(); }

bool DossierPage::SelectPlayer(const QString& nick) {
  for (int i = 0; i < list_name2_->count(); ++i) {
    if (list_name2_->item(i)->text() == nick) {
      SelectListName2Quietly(i);
      ListName2Click();
      return true;
    }
  }
  return false;
}

void DossierPage::PreparePlayerMenu() {
  std::optional<std::string> selected = peers_->shots ? peers_->shots->ListNameSelected() : std::nullopt;
  std::optional<std::string_view> view;
  if (selected) view = *selected;
  ApplyMenuState(player_copy_, PlayerMenuState(view, ListName2HasEntries(), ListName2Selected().has_value()));
}

void DossierPage::PrepareDataMenu() { PrepareDataBoxMenu(data_copy_, data_box_); }

}  // namespace vigilog::app
