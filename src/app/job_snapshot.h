// The stores of the current load as the background jobs read them (the
// dossier index, the scan, the charts index): one copy of the line views per
// load, shared by the jobs, instead of a copy each on the interface thread.
#pragma once

#include <memory>

#include "app/app_state.h"

namespace vigilog::app {

// The copy of `state.log`'s line views (the text itself is shared) that the
// jobs started for the current load read; made again only when the stores
// have changed since the last one (another load, a followed log that grew).
// It lives as long as a job holds it.
std::shared_ptr<const ParsedLog> JobSnapshot(AppState& state);

}  // namespace vigilog::app
