// Colour identifiers: the named colours, the system colours with their usual
// Windows 10 values, and the "$00BBGGRR" and decimal forms.
#include "settings/colour_text.h"

#include <cstdio>
#include <iterator>

#include "settings/settings_store.h"
#include "tables/ini_file.h"

namespace vigilog {
namespace {

struct NamedColour {
  const char* name;
  Colour rgb;
};

// Written and read; the first match names a colour on writing.
constexpr NamedColour kNamedColours[] = {
    {"clBlack", Rgb(0, 0, 0)},          {"clMaroon", Rgb(128, 0, 0)},
    {"clGreen", Rgb(0, 128, 0)},        {"clOlive", Rgb(128, 128, 0)},
    {"clNavy", Rgb(0, 0, 128)},         {"clPurple", Rgb(128, 0, 128)},
    {"clTeal", Rgb(0, 128, 128)},       {"clGray", Rgb(128, 128, 128)},
    {"clSilver", Rgb(192, 192, 192)},   {"clRed", Rgb(255, 0, 0)},
    {"clLime", Rgb(0, 255, 0)},         {"clYellow", Rgb(255, 255, 0)},
    {"clBlue", Rgb(0, 0, 255)},         {"clFuchsia", Rgb(255, 0, 255)},
    {"clAqua", Rgb(0, 255, 255)},       {"clWhite", Rgb(255, 255, 255)},
    {"clMoneyGreen", Rgb(192, 220, 192)}, {"clSkyBlue", Rgb(166, 202, 240)},
    {"clCream", Rgb(255, 251, 240)},    {"clMedGray", Rgb(160, 160, 164)},
};

// System colours: read only, by identifier or as 0xFF000000 + index; each
// becomes the colour Windows 10 gives that element by default, so a file
// written on Windows shows alike elsewhere.
struct SystemColour {
  const char* name;
  int index;
  Colour rgb;
};
constexpr SystemColour kSystemColours[] = {
    {"clScrollBar", 0, Rgb(200, 200, 200)},
    {"clBackground", 1, Rgb(0, 0, 0)},
    {"clActiveCaption", 2, Rgb(153, 180, 209)},
    {"clInactiveCaption", 3, Rgb(191, 205, 219)},
    {"clMenu", 4, Rgb(240, 240, 240)},
    {"clWindow", 5, Rgb(255, 255, 255)},
    {"clWindowFrame", 6, Rgb(100, 100, 100)},
    {"clMenuText", 7, Rgb(0, 0, 0)},
    {"clWindowText", 8, Rgb(0, 0, 0)},
    {"clCaptionText", 9, Rgb(0, 0, 0)},
    {"clActiveBorder", 10, Rgb(180, 180, 180)},
    {"clInactiveBorder", 11, Rgb(244, 247, 252)},
    {"clAppWorkSpace", 12, Rgb(171, 171, 171)},
    {"clHighlight", 13, Rgb(0, 120, 215)},
    {"clHighlightText", 14, Rgb(255, 255, 255)},
    {"clBtnFace", 15, Rgb(240, 240, 240)},
    {"clBtnShadow", 16, Rgb(160, 160, 160)},
    {"clGrayText", 17, Rgb(109, 109, 109)},
    {"clBtnText", 18, Rgb(0, 0, 0)},
    {"clInactiveCaptionText", 19, Rgb(0, 0, 0)},
    {"clBtnHighlight", 20, Rgb(255, 255, 255)},
    {"cl3DDkShadow", 21, Rgb(105, 105, 105)},
    {"cl3DLight", 22, Rgb(227, 227, 227)},
    {"clInfoText", 23, Rgb(0, 0, 0)},
    {"clInfoBk", 24, Rgb(255, 255, 225)},
    {"clHotLight", 26, Rgb(0, 102, 204)},
    {"clGradientActiveCaption", 27, Rgb(185, 209, 234)},
    {"clGradientInactiveCaption", 28, Rgb(215, 228, 242)},
    {"clMenuHighlight", 29, Rgb(0, 120, 215)},
    {"clMenuBar", 30, Rgb(240, 240, 240)},
};

Colour FromBgr(std::uint32_t bgr) {
  return Rgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
             static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

std::string ColourToText(Colour colour) {
  colour &= 0xFFFFFF;
  for (const NamedColour& c : kNamedColours) {
    if (c.rgb == colour) return c.name;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X",
                static_cast<unsigned>((Blue(colour) << 16) | (Green(colour) << 8) | Red(colour)));
  return buf;
}

std::optional<Colour> ColourFromText(std::string_view text) {
  const IniNameEqual equal;
  for (const NamedColour& c : kNamedColours) {
    if (equal(text, c.name)) return c.rgb;
  }
  for (const SystemColour& c : kSystemColours) {
    if (equal(text, c.name)) return c.rgb;
  }
  const std::optional<long long> value = ParseIniInteger(text);
  if (!value) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(*value);
  switch (bits >> 24) {
    case 0x00:  // 0x00BBGGRR
    case 0x01:  // palette index / palette-relative forms: the RGB part counts
    case 0x02:
      return FromBgr(bits & 0xFFFFFF);
    case 0xFF:
      for (const SystemColour& c : kSystemColours) {
        if (static_cast<std::uint32_t>(c.index) == (bits & 0xFFFFFF)) return c.rgb;
      }
      return std::nullopt;
    default:  // clNone, clDefault and other non-colours
      return std::nullopt;
  }
}

}  // namespace vigilog
