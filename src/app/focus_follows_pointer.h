// Moving the mouse over a list, a text box or a grid gives it the keyboard focus.
#pragma once

class QWidget;

namespace vigilog::app {

void FocusFollowsPointer(QWidget* widget);

}  // namespace vigilog::app
