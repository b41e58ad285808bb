// The shots page and the dossier page keep their two player lists in step and
// call each other's handlers; the main window creates them apart, so each
// finds the other here, by the AppState they share.
#pragma once

#include <memory>

#include "app/app_state.h"

namespace vigilog::app {

class ShotsPage;
class DossierPage;

struct PagePeers {
  ShotsPage* shots = nullptr;
  DossierPage* dossier = nullptr;
};

// The one PagePeers of `state`, alive while some page holds it.
std::shared_ptr<PagePeers> PeersOf(const AppState& state);

}  // namespace vigilog::app
