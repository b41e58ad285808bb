#include "app/dossier_page.h"

namespace vigilog::app {

DossierPage::DossierPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void DossierPage::OnLogLoaded() {}
void DossierPage::OnLogCleared() {}

}  // namespace vigilog::app
