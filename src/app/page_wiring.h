// Calls from the main window into the content pages that go by name, so that
// the window and the pages can grow apart: each returns false when the page
// has no such signal or slot (yet).
#pragma once

#include <QObject>

namespace vigilog::app {

class ShotsPage;
class DossierPage;

// "Открыть" and "Обновить" of the page-0 tool bar run the window's commands.
bool ConnectShotsToolBar(ShotsPage* page, QObject* receiver, const char* open_slot,
                         const char* refresh_slot);

// Commands of the shortcuts Ctrl+S and Ctrl+X.
bool SaveReport(ShotsPage* page);
bool TakeScreenshot(ShotsPage* page);

// Refresh: the FragTable's current row, whether "---- ВСЕ ИГРОКИ ----" is the
// selected entry of ListName, and, after the pass, ListNameClick followed by
// a build in the current FragMode.
int FragRow(ShotsPage* page);
void SetFragRow(ShotsPage* page, int row);
bool AllPlayersSelected(ShotsPage* page);
bool ReselectAndRebuild(ShotsPage* page);

// Tab rules: page 0 shown again after the dossier moved to another player,
// and page 1 shown.
bool RebuildFragTable(ShotsPage* page);
bool RebuildDossier(DossierPage* page);

}  // namespace vigilog::app
