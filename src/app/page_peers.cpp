#include "app/page_peers.h"

#include <map>

namespace vigilog::app {

std::shared_ptr<PagePeers> PeersOf(const AppState& state) {
  // User-interface thread only, like the pages themselves.
  static std::map<const AppState*, std::weak_ptr<PagePeers>> registry;
  std::weak_ptr<PagePeers>& slot = registry[&state];
  std::shared_ptr<PagePeers> peers = slot.lock();
  if (!peers) {
    peers = std::make_shared<PagePeers>();
    slot = peers;
  }
  return peers;
}

}  // namespace vigilog::app
