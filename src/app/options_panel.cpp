// Controls of the program's options and their dependent-field rules.
#include "app/options_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/colour_button.h"
#include "app/hims_edit.h"
#include "app/path_field.h"
#include "app/qt_text.h"
#include "app/task_dialog.h"

namespace vigilog::app {

namespace {

// Wraps a finished layout in a captioned group box; the box takes over the layout and, once built,
// the widgets in it.
QGroupBox* Group(const QString& caption, QLayout* layout) {
  auto* box = new QGroupBox(caption);
  box->setLayout(layout);
  return box;
}

}  // namespace

// Shows the highlight caution modally over the top-level window of `parent` (no owner when
// `parent` is null) and returns what Run gives back; BindHighlight keeps a highlight on only when
// that result equals kWarningKnown, so the default button turns it off.
int OptionsPanel::AskHighlightWarning(QWidget* parent) {
  TaskDialog dialog(
      parent ? parent->window() : nullptr, "Внимание",
      TaskDialog::Icon::kInformation,
      "Подсветка параметров выстрела имеет чисто информационный характер и не "
      "является стопроцентным доказательством использования трейнеров или "
      "других "
      "нехороших программ. Каждый админ должен самостоятельно делать "
      "заключение о "
      "честности игроков, основываясь на сопоставлении множества факторов, а "
      "не на "
      "одной лишь подсветке.");
  dialog.setObjectName("HighlightWarning");
  dialog.AddButton(kWarningKnown, "Не умничай, я в курсе");
  dialog.AddButton(kWarningBanAll, "Мне пофиг, всех забаню",
                   /*is_default=*/true);
  return dialog.Run();
}

OptionsPanel::OptionsPanel(Options& options, QWidget* parent)
    : QWidget(parent), options_(options) {
  // The caution is reached through this replaceable callable, so a caller can answer it without a
  // dialog; by default it shows AskHighlightWarning over this panel.
  ask_highlight_warning = [this] { return AskHighlightWarning(this); };

  // The order of groups_ is what ArrangeColumns relies on: with three columns it pairs 0–1, 2–3
  // and 4–5, and with two it splits 0–2 and 3–5.
  groups_ = {BuildOpeningGroup(),    BuildSavingGroup(),  BuildEditionGroup(),
             BuildScreenshotGroup(), BuildHitPowerGroup(), BuildHitImpulseGroup()};
  content_ = new QWidget;
  // The groups belong to content_ rather than to a layout, so ArrangeColumns can delete and
  // rebuild the layout without losing them.
  for (QWidget* group : groups_) group->setParent(content_);
  ArrangeColumns();

  // The designed page is small; a scroll bar keeps every control reachable
  // with large desktop fonts.
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(content_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  // The controls are filled only after every group exists, because ShowOptions and the radio
  // handlers reach across groups.
  ShowOptions();
}

// Measures how wide three columns must be and rebuilds the layout only when the column count
// changes. For example, with widest minimum widths of 200, 250 and 220 in the three pairs: 8 + 200
// + 258 + 228 = 694, so three columns at a width of 694 or more and two below it.
void OptionsPanel::ArrangeColumns() {
  constexpr int kMargin = 4;
  // Two columns: the opening, saving and edition groups, then the screenshot
  // and the two highlight groups. Three: two groups in each column.
  int three_columns_width = 2 * kMargin;
  for (int column = 0; column < 3; ++column) {
    int widest = 0;
    for (int i = 2 * column; i < 2 * column + 2; ++i) {
      widest = std::max(widest, groups_[i]->minimumSizeHint().width());
    }
    three_columns_width += widest + (column > 0 ? kMargin * 2 : 0);
  }
  const int count = width() >= three_columns_width ? 3 : 2;
  // Resizes that keep the same count return here, so ordinary resizing does not rebuild layouts.
  if (count == column_count_) return;
  column_count_ = count;
  // Deleting the old layout also deletes its nested column layouts, but not the group widgets.
  delete content_->layout();  // the groups stay, children of content_
  auto* columns = new QHBoxLayout(content_);
  columns->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  columns->setSpacing(2 * kMargin);
  // Both 2 and 3 divide the six groups evenly, so the inner loop never indexes past groups_.
  const int per_column = count == 3 ? 2 : 3;
  for (int first = 0; first < static_cast<int>(groups_.size()); first += per_column) {
    auto* column = new QVBoxLayout;
    for (int i = first; i < first + per_column; ++i) column->addWidget(groups_[i]);
    // The stretch below each column keeps its groups packed at the top.
    column->addStretch(1);
    columns->addLayout(column, 1);
  }
}

void OptionsPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeColumns();
}

// The flag follows every toggle, including setChecked from ShowOptions. Changed is tied to
// clicked, which only the user triggers, so filling the page does not count as a change.
QCheckBox* OptionsPanel::MakeCheck(const char* name, const QString& caption,
                                   bool Options::*flag) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  connect(box, &QCheckBox::toggled, this,
          [this, flag](bool on) { options_.*flag = on; });
  connect(box, &QCheckBox::clicked, this, &OptionsPanel::Changed);
  return box;
}

// The same split as MakeCheck. In an exclusive group, checking one radio toggles the previous one
// off, so both flags are rewritten and the dependent fields are re-enabled or disabled.
QRadioButton* OptionsPanel::MakeRadio(const char* name, const QString& caption,
                                      bool Options::*flag) {
  auto* radio = new QRadioButton(caption);
  radio->setObjectName(name);
  connect(radio, &QRadioButton::toggled, this, [this, flag](bool on) {
    options_.*flag = on;
    ApplyRadioRules();
  });
  connect(radio, &QRadioButton::clicked, this, &OptionsPanel::Changed);
  return radio;
}

QWidget* OptionsPanel::BuildOpeningGroup() {
  recent_ = MakeRadio("RadioButton9", "При запуске открывать последний файл",
                      &Options::recent);
  server_ = MakeRadio("RadioButton8",
                      "При запуске открывать лог сервера:", &Options::server);
  auto* group = new QButtonGroup(this);
  group->addButton(recent_);
  group->addButton(server_);

  log_ = new PathField(PathField::Kind::kFile, "Выбери файл лога сервера");
  log_->setObjectName("Edit2");
  log_->SetFileFilter("Лог сервера (*.log);;Все файлы (*)", "log");
  // The file dialog of the log field starts in whatever the folder field holds at the moment it
  // opens; dir_ is created later, but the lambda only runs on use.
  log_->SetStartFolderSource([this] { return dir_->text(); });
  connect(log_, &PathField::edited, this, [this] {
    options_.log = log_->text().toStdString();
    Changed();
  });

  defdir_ = MakeCheck(
      "AdvOfficeCheckBox2",
      "При нажатии кнопки \"Открыть\" предлагать папку:", &Options::defdir);
  // This follows user clicks only; ShowOptions sets the folder field's enabled state itself from
  // the flag.
  connect(defdir_, &QCheckBox::clicked, this,
          [this](bool on) { dir_->setEnabled(on); });
  dir_ = new PathField(PathField::Kind::kFolder, "Выбери папку с логами:");
  dir_->setObjectName("Edit1");
  connect(dir_, &PathField::edited, this, [this] {
    options_.dir = dir_->text().toStdString();
    Changed();
  });

  auto* layout = new QVBoxLayout;
  layout->addWidget(recent_);
  layout->addWidget(server_);
  layout->addWidget(log_);
  layout->addWidget(defdir_);
  layout->addWidget(dir_);
  return Group("Настройка открытия", layout);
}

QWidget* OptionsPanel::BuildSavingGroup() {
  html_ =
      MakeRadio("RadioButton1", "Веб-страница HTML (в цвете)", &Options::html);
  word_ = MakeRadio("RadioButton2", "Документ Word (в цвете) (нагружает ЦП)",
                    &Options::word);
  text_ = MakeRadio("RadioButton3", "Текстовый документ (обычный текст)",
                    &Options::text);
  auto* group = new QButtonGroup(this);
  group->addButton(html_);
  group->addButton(word_);
  group->addButton(text_);
  adddate_ = MakeCheck("CheckBox3", "Добавлять текущую дату в имя файла",
                       &Options::adddate);
  addtime_ = MakeCheck("CheckBox4", "Добавлять текущее время в имя файла",
                       &Options::addtime);

  auto* layout = new QVBoxLayout;
  for (QWidget* w :
       {static_cast<QWidget*>(html_), static_cast<QWidget*>(word_),
        static_cast<QWidget*>(text_), static_cast<QWidget*>(adddate_),
        static_cast<QWidget*>(addtime_)}) {
    layout->addWidget(w);
  }
  return Group("Настройка сохранения", layout);
}

QWidget* OptionsPanel::BuildEditionGroup() {
  showgame_ =
      MakeRadio("RadioButton7", "Показывать окно выбора", &Options::showgame);
  defsoc_ = MakeRadio("RadioButton4", "Тень Чернобыля", &Options::defsoc);
  defcs_ = MakeRadio("RadioButton5", "Чистое Небо", &Options::defcs);
  defcop_ = MakeRadio("RadioButton6", "Зов Припяти", &Options::defcop);
  auto* group = new QButtonGroup(this);
  auto* layout = new QVBoxLayout;
  for (QRadioButton* r : {showgame_, defsoc_, defcs_, defcop_}) {
    group->addButton(r);
    layout->addWidget(r);
  }
  return Group("Игра по умолчанию", layout);
}

QWidget* OptionsPanel::BuildScreenshotGroup() {
  scrtolog_ = MakeRadio("RadioButton10", "Сохранять в папку с логом",
                        &Options::scrtolog);
  scrtofold_ = MakeRadio("RadioButton11",
                         "Сохранять в выбранную папку:", &Options::scrtofold);
  auto* group = new QButtonGroup(this);
  group->addButton(scrtolog_);
  group->addButton(scrtofold_);
  folderscr_ =
      new PathField(PathField::Kind::kFolder, "Выбери папку для снимков:");
  folderscr_->setObjectName("Edit3");
  connect(folderscr_, &PathField::edited, this, [this] {
    options_.folderscr = folderscr_->text().toStdString();
    Changed();
  });
  formscr_ = MakeCheck("CheckBox8", "Снимать окно программы полностью",
                       &Options::formscr);
  printdata_ = MakeCheck("CheckBox7", "Впечатать в снимок данные игрока",
                         &Options::printdata);
  // A capture of the whole window disables the player-data option; ShowOptions repeats this rule
  // on load.
  connect(formscr_, &QCheckBox::clicked, this,
          [this](bool on) { printdata_->setEnabled(!on); });
  showfoldscr_ =
      MakeCheck("CheckBox5", "Открыть папку со снимком после сохранения",
                &Options::showfoldscr);
  showscr_ = MakeCheck("CheckBox6", "Показать снимок после сохранения",
                       &Options::showscr);

  auto* layout = new QVBoxLayout;
  for (QWidget* w :
       {static_cast<QWidget*>(scrtolog_), static_cast<QWidget*>(scrtofold_),
        static_cast<QWidget*>(folderscr_), static_cast<QWidget*>(formscr_),
        static_cast<QWidget*>(printdata_), static_cast<QWidget*>(showfoldscr_),
        static_cast<QWidget*>(showscr_)}) {
    layout->addWidget(w);
  }
  return Group("Снимок экрана", layout);
}

QWidget* OptionsPanel::BuildHitPowerGroup() {
  hlsostav_ = new QCheckBox("Подсвечивать составной патрон");
  hlsostav_->setObjectName("CheckBox1");
  color1_ = new ColourButton;
  color1_->setObjectName("ColorButton1");
  // Each highlight check is paired with a colour picker; the picker's enabled state is stored in
  // its own colenabl flag.
  BindHighlight(hlsostav_, &Options::hlsostav, color1_, &Options::colenabl1,
                &Options::color1);
  hlhit_ = new QCheckBox("Подсвечивать завышенную убойку");
  hlhit_->setObjectName("CheckBox2");
  color2_ = new ColourButton;
  color2_->setObjectName("ColorButton2");
  BindHighlight(hlhit_, &Options::hlhit, color2_, &Options::colenabl2,
                &Options::color2);

  auto* layout = new QGridLayout;
  layout->addWidget(hlsostav_, 0, 0);
  layout->addWidget(color1_, 0, 1);
  layout->addWidget(hlhit_, 1, 0);
  layout->addWidget(color2_, 1, 1);
  layout->setColumnStretch(0, 1);
  return Group("Подсветка HitPower", layout);
}

QWidget* OptionsPanel::BuildHitImpulseGroup() {
  auto* hint = new QLabel(
      "Введи значения HitImpulse, которые нужно подсвечивать. Значения "
      "вводятся через точку "
      "с запятой (;)");
  hint->setWordWrap(true);
  hims_ = new HimsEdit;
  hims_->setObjectName("Edit4");
  // himsEdited is emitted before Changed, so listeners of the list see the new text already in the
  // options.
  connect(hims_, &HimsEdit::edited, this, [this] {
    options_.hims = hims_->text().toStdString();
    emit himsEdited();
    Changed();
  });
  hlhim_ = new QCheckBox("Подсвечивать указанные значения цветом ");
  hlhim_->setObjectName("CheckBox9");
  color3_ = new ColourButton;
  color3_->setObjectName("ColorButton3");
  BindHighlight(hlhim_, &Options::hlhim, color3_, &Options::colenabl3,
                &Options::color3);
  maxhim_ = new QSpinBox;
  maxhim_->setObjectName("Spin1");
  // A stored count outside 1–999999 is clamped by setValue when ShowOptions shows it.
  maxhim_->setRange(1, 999999);
  // The count is kept with the options but does not count as a change of the
  // page by itself.
  connect(maxhim_, &QSpinBox::valueChanged, this,
          [this](int value) { options_.maxhim = value; });

  auto* count = new QHBoxLayout;
  count->addWidget(new QLabel("если они встречаются более"));
  count->addWidget(maxhim_);
  count->addWidget(new QLabel("раз"));
  count->addStretch(1);
  auto* colour = new QHBoxLayout;
  colour->addWidget(hlhim_);
  colour->addWidget(color3_);
  colour->addStretch(1);
  auto* layout = new QVBoxLayout;
  layout->addWidget(hint);
  layout->addWidget(hims_);
  layout->addLayout(colour);
  layout->addLayout(count);
  return Group("Подсветка HitImpulse", layout);
}

void OptionsPanel::BindHighlight(QCheckBox* box, bool Options::*flag,
                                 ColourButton* picker,
                                 bool Options::*picker_enabled,
                                 Colour Options::*colour) {
  // Only the HitImpulse check also drives the count field and maxhimenable. maxhim_ is created
  // after this call, but the lambda reads it only when a click happens.
  const bool with_count = box == hlhim_;
  auto set_enabled = [this, picker, picker_enabled, with_count](bool on) {
    picker->setEnabled(on);
    options_.*picker_enabled = on;
    if (with_count) {
      maxhim_->setEnabled(on);
      options_.maxhimenable = on;
    }
  };
  // The flag mirrors every toggle. The enabled states change only on clicks.
  connect(box, &QCheckBox::toggled, this,
          [this, flag](bool on) { options_.*flag = on; });
  // Checking asks for the caution first; any answer other than kWarningKnown unchecks the box,
  // which through toggled also clears the flag, and disables the picker. Unchecking never asks.
  // Changed is emitted in both cases.
  connect(box, &QCheckBox::clicked, this, [this, box, set_enabled](bool on) {
    if (on && ask_highlight_warning() != kWarningKnown) {
      box->setChecked(false);
      set_enabled(false);
    } else {
      set_enabled(on);
    }
    Changed();
  });
  // A picked colour is stored at once and marks the page changed.
  connect(picker, &ColourButton::colourPicked, this, [this, colour](Colour c) {
    options_.*colour = c;
    Changed();
  });
}

// Radios toggle while the groups are still being built, before the fields they govern exist. Once
// log_ and folderscr_ exist, server_ and scrtofold_ were created before them.
void OptionsPanel::ApplyRadioRules() {
  if (!log_ || !folderscr_) return;  // still being built
  log_->setEnabled(server_->isChecked());
  folderscr_->setEnabled(scrtofold_->isChecked());
}

// Loads every control from options_. User-only signals (clicked) are not fired here, so nothing is
// reported as a change.
void OptionsPanel::ShowOptions() {
  // A copy, because every control writes its value back as it is set.
  const Options shown = options_;
  defdir_->setChecked(shown.defdir);
  dir_->setEnabled(shown.defdir);
  dir_->SetText(Qs(shown.dir));
  log_->SetText(Qs(shown.log));
  folderscr_->SetText(Qs(shown.folderscr));

  // An exclusive group cannot be emptied, so a group whose flags are all off
  // keeps its present choice; the flags then follow the controls.
  const std::vector<std::pair<QRadioButton*, bool Options::*>> radios = {
      {server_, &Options::server},      {recent_, &Options::recent},
      {html_, &Options::html},          {word_, &Options::word},
      {text_, &Options::text},          {defsoc_, &Options::defsoc},
      {defcs_, &Options::defcs},        {defcop_, &Options::defcop},
      {showgame_, &Options::showgame},  {scrtolog_, &Options::scrtolog},
      {scrtofold_, &Options::scrtofold}};
  // If two flags of one group are on, the later pair in this list ends up checked; for example,
  // with html and text both on, text stays checked. A group whose flags are all off keeps whatever
  // it shows, even nothing at all.
  for (const auto& [radio, flag] : radios) {
    if (shown.*flag) radio->setChecked(true);
  }
  // Afterwards each radio flag is set from its control, so each group holds at most one true flag,
  // and all are false when none of its radios is checked.
  for (const auto& [radio, flag] : radios) options_.*flag = radio->isChecked();

  adddate_->setChecked(shown.adddate);
  addtime_->setChecked(shown.addtime);
  hlsostav_->setChecked(shown.hlsostav);
  hlhit_->setChecked(shown.hlhit);
  color1_->SetColour(shown.color1);
  color2_->SetColour(shown.color2);
  // The pickers take their enabled state from the colenabl flags, not from whether their highlight
  // check is on.
  color1_->setEnabled(shown.colenabl1);
  color2_->setEnabled(shown.colenabl2);
  showfoldscr_->setChecked(shown.showfoldscr);
  showscr_->setChecked(shown.showscr);
  printdata_->setChecked(shown.printdata);
  formscr_->setChecked(shown.formscr);
  hims_->setText(Qs(shown.hims));
  hims_->setCursorPosition(0);  // the list reads from its start
  hlhim_->setChecked(shown.hlhim);
  color3_->SetColour(shown.color3);
  color3_->setEnabled(shown.colenabl3);
  maxhim_->setEnabled(shown.maxhimenable);
  // setValue clamps into the spin box range; for example, a stored 0 shows as 1.
  maxhim_->setValue(static_cast<int>(shown.maxhim));
  // Writing back makes the options hold the clamped value even when setValue did not change the
  // field and emitted nothing.
  options_.maxhim =
      maxhim_->value();  // the field holds whole numbers from 1 on

  // The rule is reapplied here because formscr_'s clicked handler does not run on setChecked.
  printdata_->setEnabled(!shown.formscr);
  // The log and screenshot-folder fields follow the radios as they now stand.
  ApplyRadioRules();
}

}  // namespace vigilog::app
