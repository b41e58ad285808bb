// The generated server's story: start-up, level loads, players coming and
// going, shots, special kills, chat, sv_listplayers answers and bans, written
// line by line to a Sink until the requested size is reached.
#pragma once

#include "gen_options.h"
#include "sink.h"

namespace genlog {

// Writes a whole log; false when the sink's file reported a write error.
bool Generate(const GenOptions& options, Sink& sink);

}  // namespace genlog
