#include "app/shots_page.h"

namespace vigilog::app {

ShotsPage::ShotsPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void ShotsPage::OnLogLoaded() {}
void ShotsPage::OnLogCleared() {}

}  // namespace vigilog::app
