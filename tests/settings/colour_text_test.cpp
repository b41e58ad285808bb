// Colours in identifier form, both ways.
#include "settings/colour_text.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

// Named colours are written by name. Others are "$00" followed by blue, green and red hex digits:
// Rgb(0x12, 0x34, 0x56) gives $00563412.
TEST(ColourText, WritesNamesOrBgrHex) {
  EXPECT_EQ(ColourToText(Rgb(128, 0, 128)), "clPurple");
  EXPECT_EQ(ColourToText(Rgb(160, 160, 164)), "clMedGray");
  EXPECT_EQ(ColourToText(Rgb(255, 251, 240)), "clCream");
  EXPECT_EQ(ColourToText(Rgb(0x12, 0x34, 0x56)), "$00563412");
  EXPECT_EQ(ColourToText(Rgb(171, 205, 239)), "$00EFCDAB");
}

// Names are read case-insensitively. $ or 0x hex and decimal use the same blue-green-red layout,
// and some system colour names and their numeric forms are accepted. clNone, out-of-range values,
// unknown names, empty text and malformed text give no colour.
TEST(ColourText, Reads) {
  struct Case {
    const char* text;
    std::optional<Colour> colour;
  };
  const Case cases[] = {
      {"clRed", Rgb(255, 0, 0)},
      {"CLSKYBLUE", Rgb(166, 202, 240)},
      {"clmoneygreen", Rgb(192, 220, 192)},
      {"$00563412", Rgb(0x12, 0x34, 0x56)},
      {"0x00563412", Rgb(0x12, 0x34, 0x56)},
      {"255", Rgb(255, 0, 0)},  // decimal 0x000000FF: red in BGR order
      {"16711680", Rgb(0, 0, 255)},
      {"clBtnFace", Rgb(240, 240, 240)},
      {"clWindow", Rgb(255, 255, 255)},
      {"clHotLight", Rgb(0, 102, 204)},
      {"-16777201", Rgb(240, 240, 240)},  // clBtnFace as a number
      {"$FF000005", Rgb(255, 255, 255)},  // clWindow
      {"clNone", std::nullopt},
      {"$1FFFFFFF", std::nullopt},
      {"purple", std::nullopt},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourFromText(c.text), c.colour) << c.text;
}

// Whether written by name or as hex, each colour reads back unchanged.
TEST(ColourText, EveryColourSurvivesTheRoundTrip) {
  for (Colour c : {Rgb(0, 0, 0), Rgb(1, 2, 3), Rgb(255, 255, 255), Rgb(192, 192, 192),
                   Rgb(200, 100, 50)}) {
    EXPECT_EQ(ColourFromText(ColourToText(c)), c);
  }
}

}  // namespace
}  // namespace vigilog
