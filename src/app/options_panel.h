// Sub-page "Настройки программы": every option of options.ini as a control,
// with the groups, the exclusive choices and the fields that depend on them.
// The panel edits the options in force (AppState::options) as the user goes.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "settings/options.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace vigilog::app {

class ColourButton;
class HimsEdit;
class PathField;

class OptionsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit OptionsPanel(Options& options, QWidget* parent = nullptr);

  // Sets every control from the options, as a load does: a radio choice runs
  // its dependent-field rule, a check box does not run its click rule.
  void ShowOptions();

  // The question asked before a highlight box is ticked; returns the button
  // the user pressed (kWarningKnown keeps the box ticked). Tests replace it.
  std::function<int()> ask_highlight_warning;
  static constexpr int kWarningKnown = 100;
  static constexpr int kWarningBanAll = 101;
  // The dialog itself, centred on `parent`'s window.
  static int AskHighlightWarning(QWidget* parent);

 signals:
  // The user changed an option that counts as a change of the page.
  void changed();
  // The user edited the HitImpulse list (already in the shared options).
  void himsEdited();

 private:
  QWidget* BuildOpeningGroup();
  QWidget* BuildSavingGroup();
  QWidget* BuildEditionGroup();
  QWidget* BuildScreenshotGroup();
  QWidget* BuildHitPowerGroup();
  QWidget* BuildHitImpulseGroup();

  QCheckBox* MakeCheck(const char* name, const QString& caption,
                       bool Options::*flag);
  QRadioButton* MakeRadio(const char* name, const QString& caption,
                          bool Options::*flag);
  // A highlight box with its colour picker (and count field): asks before
  // it is ticked, and keeps the pickers' enabled state in the options.
  void BindHighlight(QCheckBox* box, bool Options::*flag, ColourButton* picker,
                     bool Options::*picker_enabled, Colour Options::*colour);
  void ApplyRadioRules();
  void Changed() { emit changed(); }
  // Puts the six groups in three columns when the page is wide enough for
  // them, else in two, so that the page needs no scrolling where it can.
  void ArrangeColumns();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Options& options_;
  bool showing_ = false;
  QWidget* content_ = nullptr;
  std::vector<QWidget*> groups_;  // in the order of the page
  int column_count_ = 0;

  QRadioButton* recent_ = nullptr;     // RadioButton9
  QRadioButton* server_ = nullptr;     // RadioButton8
  PathField* log_ = nullptr;           // Edit2
  QCheckBox* defdir_ = nullptr;        // AdvOfficeCheckBox2
  PathField* dir_ = nullptr;           // Edit1
  QRadioButton* html_ = nullptr;       // RadioButton1
  QRadioButton* word_ = nullptr;       // RadioButton2
  QRadioButton* text_ = nullptr;       // RadioButton3
  QCheckBox* adddate_ = nullptr;       // CheckBox3
  QCheckBox* addtime_ = nullptr;       // CheckBox4
  QRadioButton* showgame_ = nullptr;   // RadioButton7
  QRadioButton* defsoc_ = nullptr;     // RadioButton4
  QRadioButton* defcs_ = nullptr;      // RadioButton5
  QRadioButton* defcop_ = nullptr;     // RadioButton6
  QRadioButton* scrtolog_ = nullptr;   // RadioButton10
  QRadioButton* scrtofold_ = nullptr;  // RadioButton11
  PathField* folderscr_ = nullptr;     // Edit3
  QCheckBox* formscr_ = nullptr;       // CheckBox8
  QCheckBox* printdata_ = nullptr;     // CheckBox7
  QCheckBox* showfoldscr_ = nullptr;   // CheckBox5
  QCheckBox* showscr_ = nullptr;       // CheckBox6
  QCheckBox* hlsostav_ = nullptr;      // CheckBox1
  QCheckBox* hlhit_ = nullptr;         // CheckBox2
  ColourButton* color1_ = nullptr;     // ColorButton1
  ColourButton* color2_ = nullptr;     // ColorButton2
  HimsEdit* hims_ = nullptr;           // Edit4
  QCheckBox* hlhim_ = nullptr;         // CheckBox9
  ColourButton* color3_ = nullptr;     // ColorButton3
  QSpinBox* maxhim_ = nullptr;         // Spin1
};

}  // namespace vigilog::app
