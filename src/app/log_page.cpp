#include "app/log_page.h"

namespace vigilog::app {

LogPage::LogPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void LogPage::OnLogLoaded() {}
void LogPage::OnLogCleared() {}

}  // namespace vigilog::app
