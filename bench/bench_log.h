// The benchmark log (VIGILOG_BENCH_LOG, made by bench/make_log.sh) through the
// loading pass, as a Clear Sky log; the program ends with a message when it
// is not set or cannot be loaded.
#pragma once

#include <cstdlib>
#include <iostream>

#include "log/open_file_log.h"

namespace vigilog {

inline ParsedLog LoadBenchLog() {
  const char* path = std::getenv("VIGILOG_BENCH_LOG");
  if (path == nullptr) {
    std::cerr << "set VIGILOG_BENCH_LOG to the benchmark log (bench/make_log.sh)\n";
    std::exit(2);
  }
  LoadRequest request;
  request.path = path;
  request.edition.showgame = false;
  request.edition.defcs = true;
  LoadResult result = OpenFileLog(request);
  if (result.status != LoadStatus::kOk) {
    std::cerr << "cannot load " << path << ": " << result.message << "\n";
    std::exit(1);
  }
  return std::move(result.log);
}

}  // namespace vigilog
