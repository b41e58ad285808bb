// The user's options as the program holds them in memory. Member names are the
// keys of section [options] of options.ini; the store (settings_store.h) reads
// and writes them with their defaults.
#pragma once

#include <string>

#include "settings/colour.h"

namespace vigilog {

inline constexpr const char* kDefaultHims =
    "0.00; 37.50; 40.00; 49.99; 50.00; 56.25; 62.00; 62.50; 70.31; 74.99; 75.00; 80.00; "
    "93.73; 93.74; 93.75; 99.99; 100.00; 112.50; 117.17; 117.18; 117.19;";

struct Options {
  bool defdir = false;
  bool server = false;
  bool recent = true;
  std::string dir;
  std::string log;
  bool html = true;
  bool word = false;
  bool text = false;
  bool adddate = false;
  bool addtime = false;
  bool hlsostav = false;
  bool hlhit = false;
  bool colenabl1 = false;
  bool colenabl2 = false;
  Colour color1 = Rgb(128, 0, 128);  // clPurple
  Colour color2 = Rgb(255, 0, 0);    // clRed
  bool defsoc = false;
  bool defcs = false;
  bool defcop = false;
  bool showgame = true;
  bool asconsole = false;
  bool scrtolog = true;
  bool scrtofold = false;
  std::string folderscr;
  bool showfoldscr = false;
  bool showscr = true;
  bool printdata = false;
  bool formscr = false;
  std::string hims = kDefaultHims;
  bool hlhim = false;
  bool colenabl3 = false;
  Colour color3 = Rgb(0, 0, 255);  // clBlue
  bool maxhimenable = false;
  double maxhim = 2;
  std::string recentfile;
};

// Section [MainForm]: the main window's position and size (outer, frame
// included). The default size shows every page whole with the usual desktop
// fonts and still fits, at 100, 100, on a 1366 x 768 screen with a task bar.
struct MainFormGeometry {
  int top = 100;
  int left = 100;
  int width = 1180;
  int height = 620;
};

}  // namespace vigilog
