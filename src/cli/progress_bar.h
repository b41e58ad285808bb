// The progress bar of vigilog-cli on standard error: 40 cells redrawn in
// place, only when the percentage changes, and wiped when done.
#pragma once

#include <cstdio>
#include <string>

namespace vigilog::cli {

class ProgressBar {
 public:
  explicit ProgressBar(bool on) : on_(on) {}
  ~ProgressBar() { Clear(); }
  void Update(double fraction) {
    if (!on_) return;
    const int percent = static_cast<int>(fraction * 100);
    if (percent == percent_) return;
    percent_ = percent;
    const int cells = percent * 40 / 100;
    std::string bar = "\r[" + std::string(cells, '#') +
                      std::string(40 - cells, ' ') + "] " +
                      std::to_string(percent) + "%";
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
  }
  void Clear() {
    if (!drawn_) return;
    std::fputs(("\r" + std::string(48, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    drawn_ = false;
    percent_ = -1;
  }

 private:
  bool on_;
  bool drawn_ = false;
  int percent_ = -1;
};

}  // namespace vigilog::cli
