// "Выбор игры": asks which edition a log without a build line belongs to.
// Every radio click takes effect at once (editionSelected); the answer after
// "Применить" is the build chosen and whether to ask again.
#pragma once

#include "app/task_dialog.h"
#include "log/open_file_log.h"

namespace vigilog::app {

class EditionDialog : public TaskDialog {
  Q_OBJECT
 public:
  explicit EditionDialog(QWidget* parent);

  // Shows the dialog and waits for "Применить".
  EditionChoice Ask();

  static constexpr int kApplyButton = 100;
  static constexpr int kSoCRadio = 200;
  static constexpr int kCSRadio = 201;
  static constexpr int kCoPRadio = 202;
  static int BuildOfRadio(int radio_id);

 signals:
  void editionSelected(int game_build);
};

}  // namespace vigilog::app
