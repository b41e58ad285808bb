// The edition question of a log that does not name its game build.
#include "app/edition_dialog.h"

namespace vigilog::app {

EditionDialog::EditionDialog(QWidget* parent)
    : TaskDialog(parent, "Выбор игры", Icon::kWarning,
                 "Не удалось автоматически определить игру. Это может быть "
                 "связано с тем, что "
                 "в файле содержится не полный лог и информация о версии "
                 "сборки отсутствует. "
                 "Необходимо в ручную выбрать игру:") {
  setObjectName("EditionDialog");
  AddRadioButton(kSoCRadio, "Тень Чернобыля", true);
  AddRadioButton(kCSRadio, "Чистое Небо");
  AddRadioButton(kCoPRadio, "Зов Припяти");
  AddButton(kApplyButton, "Применить", true);
  SetVerificationText("Больше не спрашивать");
  connect(this, &TaskDialog::radioSelected, this,
          [this](int id) { emit editionSelected(BuildOfRadio(id)); });
}

int EditionDialog::BuildOfRadio(int radio_id) {
  switch (radio_id) {
    case kSoCRadio:
      return 3312;
    case kCSRadio:
      return 3795;
    case kCoPRadio:
      return 3967;
    default:
      return 0;
  }
}

EditionChoice EditionDialog::Ask() {
  Run();
  // The radio selected when "Применить" is pressed is the choice, so the
  // preselected "Тень Чернобыля" counts even when it was never clicked.
  return EditionChoice{BuildOfRadio(SelectedRadio()), VerificationChecked()};
}

}  // namespace vigilog::app
