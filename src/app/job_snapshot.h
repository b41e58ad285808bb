// The stores of the current load as the background jobs read them (the
// dossier index, the scan, the charts index): one copy of the line views per
// load, shared by the jobs, instead of a copy each on the interface thread;
// for a big log copied a slice at a time, so that the window stays live.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "app/app_state.h"

namespace vigilog::app {

// The copy of `state.log`'s line views (the text itself is shared) that the
// jobs started for the current load read; made again only when the stores
// have changed since the last one (another load, a followed log that grew).
// It lives as long as a job holds it.
std::shared_ptr<const ParsedLog> JobSnapshot(AppState& state);

using JobStart = std::function<void(std::shared_ptr<const ParsedLog>)>;
// Calls `start` with JobSnapshot(state): at once when the stores hold no more
// than state.job_snapshot_slice views; else once the copy, made that many
// views per turn of the event loop, is whole. A start still waiting is
// dropped when another load comes or `context` is gone.
void WithJobSnapshot(AppState& state, QObject* context, JobStart start);
// Makes the rest of a copy under way now and runs the starts waiting for it
// (the first dossier, a caller that waits for the scan).
void FinishJobSnapshot(AppState& state);

}  // namespace vigilog::app
