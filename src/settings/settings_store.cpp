// options.ini keys, their forms and defaults, and the load and save orders.
#include "settings/settings_store.h"

#include <array>
#include <charconv>
#include <cmath>
#include <climits>
#include <variant>

#include "settings/colour_text.h"
#include "settings/hims.h"
#include "tables/ini_file.h"
#include "text/decimal.h"
#include "text/strings.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOptions = "options";
constexpr const char* kMainForm = "MainForm";

using Member = std::variant<bool Options::*, std::string Options::*, Colour Options::*,
                            double Options::*>;
// A kKeys row: the key, a pointer to the Options member whose type chooses how the value is read
// and written, and whether WriteOptionKeys writes it.
struct Key {
  const char* name;
  Member member;
  bool saved = true;  // false: written at close only
};

// Section [options] in the order the settings load reads and the settings
// save writes it. Reading order matters only within the radio groups below.
constexpr std::array<Key, 34> kKeys = {{
    {"defdir", &Options::defdir},
    {"server", &Options::server},
    {"recent", &Options::recent},
    {"dir", &Options::dir},
    {"log", &Options::log},
    {"html", &Options::html},
    {"word", &Options::word},
    {"text", &Options::text},
    {"adddate", &Options::adddate},
    {"addtime", &Options::addtime},
    {"hlsostav", &Options::hlsostav},
    {"hlhit", &Options::hlhit},
    {"colenabl1", &Options::colenabl1},
    {"colenabl2", &Options::colenabl2},
    {"color1", &Options::color1},
    {"color2", &Options::color2},
    {"defsoc", &Options::defsoc},
    {"defcs", &Options::defcs},
    {"defcop", &Options::defcop},
    {"showgame", &Options::showgame},
    {"asconsole", &Options::asconsole, false},
    {"scrtolog", &Options::scrtolog},
    {"scrtofold", &Options::scrtofold},
    {"folderscr", &Options::folderscr},
    {"showfoldscr", &Options::showfoldscr},
    {"showscr", &Options::showscr},
    {"printdata", &Options::printdata},
    {"formscr", &Options::formscr},
    {"hims", &Options::hims},
    {"hlhim", &Options::hlhim},
    {"color3", &Options::color3},
    {"colenabl3", &Options::colenabl3},
    {"maxhimenable", &Options::maxhimenable},
    {"maxhim", &Options::maxhim},
}};

// The four radio groups; the first member is the group's default choice.
constexpr std::array<std::array<bool Options::*, 4>, 4> kRadioGroups = {{
    {&Options::recent, &Options::server, nullptr, nullptr},
    {&Options::html, &Options::word, &Options::text, nullptr},
    {&Options::showgame, &Options::defsoc, &Options::defcs, &Options::defcop},
    {&Options::scrtolog, &Options::scrtofold, nullptr, nullptr},
}};

// A missing key or text ParseIniInteger rejects gives `def`; a parsed value is narrowed to int.
int ReadInt(const IniDocument& doc, const char* section, const char* key, int def) {
  const auto v = doc.Find(section, key);
  if (!v) return def;
  const auto n = ParseIniInteger(*v);
  return n ? static_cast<int>(*n) : def;
}

// Sets every saved key in kKeys order: flags as "1" or "0", strings verbatim, colours through
// ColourToText, maxhim through ShortestNumberText.
void WriteOptionKeys(IniDocument& doc, const Options& o) {
  for (const Key& k : kKeys) {
    // Only asconsole has saved false, so WriteOptions never touches it and WriteOnClose sets it
    // itself.
    if (!k.saved) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(o.*member)>;
          if constexpr (std::is_same_v<T, bool>) {
            doc.Set(kOptions, k.name, o.*member ? "1" : "0");
          } else if constexpr (std::is_same_v<T, std::string>) {
            doc.Set(kOptions, k.name, o.*member);
          } else if constexpr (std::is_same_v<T, Colour>) {
            doc.Set(kOptions, k.name, ColourToText(o.*member));
          } else {
            doc.Set(kOptions, k.name, ShortestNumberText(o.*member));
          }
        },
        k.member);
  }
}

}  // namespace

std::optional<long long> ParseIniInteger(std::string_view text) {
  // Windows' integer reading through the INI object: optional sign, then
  // decimal digits or a "0x"/"0X"/"$" hexadecimal number of 32 bits.
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // "0x" needs a digit after it; a bare "0x" or "$" stays base 10 and from_chars rejects it below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  unsigned long long value = 0;
  // from_chars takes no sign, so "+-5" fails; the whole rest must be digits of the base, so "12a"
  // fails, as does unsigned long long overflow.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  long long result;
  if (base == 16) {
    if (value > 0xFFFFFFFFull) return std::nullopt;
    // A 32-bit pattern read as signed: "$FF00000F" becomes -16777201, which ColourFromText casts
    // back to 0xFF00000F, system colour 15.
    result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));  // $FFFFFFFF is -1
  } else {
    // Decimal accepts INT_MIN to INT_MAX: "-2147483648" passes, "2147483648" fails.
    if (value > static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0)) return std::nullopt;
    result = static_cast<long long>(value);
  }
  return negative ? -result : result;
}

std::string ShortestNumberText(double value) {
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // Should to_chars fail, the text written is "0".
  if (ec != std::errc()) return "0";
  return std::string(buf, ptr);
}

Options ReadOptions(const fs::path& options_ini) {
  const IniFile ini(options_ini);
  const IniDocument& doc = ini.doc();
  Options o;
  // Which radio member was set last, per group, in reading order.
  std::array<bool Options::*, 4> chosen{};
  for (const Key& k : kKeys) {
    const std::optional<std::string_view> text = doc.Find(kOptions, k.name);
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(o.*member)>;
          if constexpr (std::is_same_v<T, bool>) {
            // A missing key or junk keeps the Options default; any non-zero value, negative too,
            // is true.
            if (const auto n = text ? ParseIniInteger(*text) : std::nullopt) o.*member = *n != 0;
            // A group member that is true once its key is read becomes the group's choice, so of
            // several true members the latest in kKeys wins: server is read before recent, so with
            // both set recent wins.
            for (std::size_t g = 0; g < kRadioGroups.size(); ++g) {
              for (bool Options::*m : kRadioGroups[g]) {
                if (m && m == member && o.*member) chosen[g] = member;
              }
            }
          } else if constexpr (std::is_same_v<T, std::string>) {
            // Any value found replaces the default, an empty one too.
            if (text) o.*member = std::string(*text);
          } else if constexpr (std::is_same_v<T, Colour>) {
            // Text ColourFromText does not know, clNone included, keeps the default colour.
            if (const auto c = text ? ColourFromText(*text) : std::nullopt) o.*member = *c;
          } else {
            const auto d = text ? ParseDecimal(*text) : std::nullopt;
            // Infinite or NaN results are rejected, so maxhim keeps 2.
            if (d && std::isfinite(*d)) o.*member = *d;
          }
        },
        k.member);
  }
  // Checking a radio button unchecks the rest of its group: the last one set
  // wins; a group left without a choice takes its default.
  for (std::size_t g = 0; g < kRadioGroups.size(); ++g) {
    // A group whose members all read false takes its first member.
    bool Options::*pick = chosen[g] ? chosen[g] : kRadioGroups[g][0];
    for (bool Options::*m : kRadioGroups[g]) {
      // Null slots only pad groups shorter than four; afterwards exactly one member of each group
      // is true.
      if (m) o.*m = (m == pick);
    }
  }
  // recentfile is outside kKeys, read separately with an empty default.
  o.recentfile = doc.Get(kOptions, "recentfile", "");
  // Only the copy in memory is normalised; options.ini keeps its text until a save writes it.
  o.hims = NormaliseHims(o.hims);
  return o;
}

// The file is loaded into an IniDocument, the saved keys are set into it, and Commit writes it
// back.
void WriteOptions(const fs::path& options_ini, const Options& options) {
  IniFile ini(options_ini);
  WriteOptionKeys(ini.doc(), options);
  ini.Commit();
}

Settings LoadOptions(const fs::path& config_dir) {
  Settings s;
  s.tables = LoadWeaponTables(config_dir);
  s.options = ReadOptions(config_dir / kOptionsFileName);
  return s;
}

Options SaveOptions(const fs::path& config_dir, const Options& options,
                    const WeaponTables* tables) {
  // Tables come first, so a refusal while saving them throws before options.ini is written.
  if (tables) SaveWeaponTables(config_dir, *tables);
  WriteOptions(config_dir / kOptionsFileName, options);
  Options shown = options;
  shown.hims = NormaliseHims(options.hims);
  return shown;
}

// Each field falls back alone to its MainFormGeometry default when its key is missing or
// unreadable.
MainFormGeometry ReadMainForm(const fs::path& options_ini) {
  const IniFile ini(options_ini);
  MainFormGeometry g;
  g.top = ReadInt(ini.doc(), kMainForm, "top", g.top);
  g.left = ReadInt(ini.doc(), kMainForm, "left", g.left);
  g.width = ReadInt(ini.doc(), kMainForm, "width", g.width);
  g.height = ReadInt(ini.doc(), kMainForm, "height", g.height);
  return g;
}

void WriteOnClose(const fs::path& options_ini, const MainFormGeometry& geometry,
                  const Options& options) {
  IniFile ini(options_ini);
  IniDocument& doc = ini.doc();
  doc.Set(kMainForm, "left", std::to_string(geometry.left));
  doc.Set(kMainForm, "top", std::to_string(geometry.top));
  doc.Set(kMainForm, "width", std::to_string(geometry.width));
  doc.Set(kMainForm, "height", std::to_string(geometry.height));
  // Set here because WriteOptionKeys skips asconsole; recentfile has no kKeys row either.
  doc.Set(kOptions, "asconsole", options.asconsole ? "1" : "0");
  doc.Set(kOptions, "recentfile", options.recentfile);
  // The remaining keys go into the same document, so the single Commit below writes all of them in
  // one replacement.
  WriteOptionKeys(doc, options);
  ini.Commit();
}

}  // namespace vigilog
