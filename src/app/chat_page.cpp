#include "app/chat_page.h"

namespace vigilog::app {

ChatPage::ChatPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void ChatPage::OnLogLoaded() {}
void ChatPage::OnLogCleared() {}

}  // namespace vigilog::app
