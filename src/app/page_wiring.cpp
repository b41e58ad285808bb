// Name-based calls into the content pages.
#include "app/page_wiring.h"

#include <QMetaObject>

#include "app/dossier_page.h"
#include "app/shots_page.h"

namespace vigilog::app {

namespace {

// A null object gives false. The signature must be in the normalized form the meta-object stores,
// e.g. "FragRow()".
bool HasMethod(const QObject* object, const char* signature) {
  return object && object->metaObject()->indexOfMethod(signature) >= 0;
}

// The exact signature is checked before invoking by name, so a missing slot returns false.
// DirectConnection runs the slot now, on the caller's thread.
bool Call(QObject* object, const char* name, const char* signature) {
  if (!HasMethod(object, signature)) return false;
  return QMetaObject::invokeMethod(object, name, Qt::DirectConnection);
}

}  // namespace

bool ConnectShotsToolBar(ShotsPage* page, QObject* receiver, const char* open_slot,
                         const char* refresh_slot) {
  // Both connections are tried. ok ends false if either signal is missing or either connect fails.
  bool ok = true;
  if (HasMethod(page, "openRequested()")) {
    ok &= static_cast<bool>(QObject::connect(page, SIGNAL(openRequested()), receiver, open_slot));
  } else {
    ok = false;
  }
  if (HasMethod(page, "refreshRequested()")) {
    ok &= static_cast<bool>(
        QObject::connect(page, SIGNAL(refreshRequested()), receiver, refresh_slot));
  } else {
    ok = false;
  }
  return ok;
}

bool SaveReport(ShotsPage* page) { return Call(page, "SaveReport", "SaveReport()"); }

bool TakeScreenshot(ShotsPage* page) { return Call(page, "TakeScreenshot", "TakeScreenshot()"); }

int FragRow(ShotsPage* page) {
  // Stays -1 when the page has no FragRow().
  int row = -1;
  if (HasMethod(page, "FragRow()")) {
    QMetaObject::invokeMethod(page, "FragRow", Qt::DirectConnection, Q_RETURN_ARG(int, row));
  }
  return row;
}

void SetFragRow(ShotsPage* page, int row) {
  // Does nothing when the page has no SetFragRow(int).
  if (HasMethod(page, "SetFragRow(int)")) {
    QMetaObject::invokeMethod(page, "SetFragRow", Qt::DirectConnection, Q_ARG(int, row));
  }
}

bool AllPlayersSelected(ShotsPage* page) {
  // Stays true when the page has no AllPlayersSelected().
  bool all = true;
  if (HasMethod(page, "AllPlayersSelected()")) {
    QMetaObject::invokeMethod(page, "AllPlayersSelected", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, all));
  }
  return all;
}

bool ReselectAndRebuild(ShotsPage* page) {
  return Call(page, "ReselectAndRebuild", "ReselectAndRebuild()");
}

bool RebuildFragTable(ShotsPage* page) {
  return Call(page, "RebuildFragTable", "RebuildFragTable()");
}

bool RebuildDossier(DossierPage* page) { return Call(page, "RebuildDossier", "RebuildDossier()"); }

}  // namespace vigilog::app
