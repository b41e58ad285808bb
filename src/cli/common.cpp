/*
 * Turns the shared options into a config folder, weapon tables and load requests, runs the loading
 * pass with an optional progress bar, and writes text, errors and JSON for the commands. LoadLog
 * builds its request with MakeLoadRequest, which maps --edition to a build through EditionBuild.
 * PrintError and TextValue both go through AppendEscaped, so error lines and text output escape
 * control characters the same way. RunCommand wraps a command body, turning an escaping
 * std::exception into an error line and kExitRefused.
 */
#include "cli/common.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/progress_bar.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "settings/settings_store.h"
#include "tables/table_store.h"

namespace vigilog::cli {

std::filesystem::path ResolveConfigDir(const CommonOptions& common) {
  return ConfigDir(PathFromUtf8(common.config_dir));
}

std::shared_ptr<const WeaponTableFile> OpenWeaponTable(
    const CommonOptions& common, int game_build) {
  const std::optional<Edition> edition = EditionForBuild(game_build);
  // A build with no known edition gives null before any table store is opened.
  if (!edition) return nullptr;
  // A TableStore is made for this call alone from the resolved folder, and its table goes through
  // WarnIfUnreadable before the caller gets it.
  return WarnIfUnreadable(TableStore(ResolveConfigDir(common)).Get(*edition),
                          *edition);
}

std::shared_ptr<const WeaponTableFile> WarnIfUnreadable(
    std::shared_ptr<const WeaponTableFile> table, Edition edition) {
  // A null table passes without a message; only a table that exists and reports Unreadable() is
  // written to standard error.
  if (table && table->Unreadable()) PrintError(UnreadableTableText(edition));
  return table;
}

FragMode FragModeOf(std::string_view mode) {
  // The match is exact and case-sensitive, so "Killed" or an empty string falls through to
  // kKiller.
  if (mode == "killed") return FragMode::kKilled;
  if (mode == "all") return FragMode::kAll;
  return FragMode::kKiller;
}

Options ReadCliOptions(const CommonOptions& common) {
  return ReadOptions(ResolveConfigDir(common) / kOptionsFileName);
}

int EditionBuild(std::string_view edition) {
  if (edition == "soc") return 3312;
  if (edition == "cs") return 3795;
  if (edition == "cop") return 3967;
  return 0;
}

LoadRequest MakeLoadRequest(const std::string& path, const CommonOptions& common,
                            const Options& options) {
  LoadRequest request;
  request.path = PathFromUtf8(path);
  request.edition = {options.showgame, options.defsoc, options.defcs,
                     options.defcop};
  request.hlhit = options.hlhit;
  request.hlhim = options.hlhim;
  // What the commands build beside the store: the scan of a log whose every
  // shot is marked peaks at about 1.5 times the loading pass (its marks and
  // their output text).
  request.memory_headroom = 0.5;
  if (common.edition) {
    // As if chosen in the dialog: it wins over the default edition, and the
    // settings the dialog would change are left alone (the result's
    // new_edition_settings is never written).
    const int build = EditionBuild(*common.edition);
    request.edition.showgame = true;
    // build is captured by value, so the chooser does not depend on `common` after this returns;
    // with --edition cs it answers 3795.
    request.choose_edition = [build] { return EditionChoice{build, false}; };
  }
  return request;
}

std::optional<LoadResult> LoadLog(const std::string& path,
                                  const CommonOptions& common,
                                  const Options& options) {
  LoadRequest request = MakeLoadRequest(path, common, options);
  // The bar draws only when standard error is a terminal, so redirected error output gets no
  // carriage-return frames.
  ProgressBar bar(!common.quiet && StderrIsTerminal());
  // Each fraction goes straight to the bar, which redraws only when the whole percent changes.
  request.progress = [&bar](double f) { bar.Update(f); };
  LoadResult result = OpenFileLog(request);
  // Wiped before any message is printed, so an error line does not continue the bar's line.
  bar.Clear();
  // Every status other than kOk prints one line and gives nullopt; kWrongExtension also includes
  // the message title.
  switch (result.status) {
    case LoadStatus::kOk:
      break;
    case LoadStatus::kWrongExtension:
      PrintError(path + ": " + result.message_title + ": " + result.message);
      return std::nullopt;
    case LoadStatus::kReadError:
    case LoadStatus::kStopped:
    case LoadStatus::kTooLarge:
      PrintError(path + ": " + result.message);
      return std::nullopt;
  }
  // The log is still returned after this warning, so the command goes on with it.
  if (result.edition_unsettled) {
    PrintError(
        path +
        ": в логе нет строки сборки, а настройки велят спросить игру; "
        "GameBuild остаётся 0 (укажите игру ключом --edition soc|cs|cop)");
  }
  return result;
}

namespace {

void AppendEscaped(std::string_view utf8, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      // U+0080..U+009F: terminals take U+009B as the start of a command.
      const unsigned char low = static_cast<unsigned char>(utf8[++i]);
      // The ++i above consumed the second byte, so the loop resumes after the pair; a lone C2 at
      // the end of the input is copied unchanged.
      out += "\\u00";
      out += kHex[low >> 4];
      out += kHex[low & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

std::string TextValue(std::string_view utf8) {
  std::string out;
  // Each input byte yields at least one output byte, so the input length is a lower bound.
  out.reserve(utf8.size());
  AppendEscaped(utf8, out);
  return out;
}

void AppendTextValue(std::string_view utf8, std::string& out) {
  AppendEscaped(utf8, out);
}

void PrintError(std::string_view message) {
  std::string text = "vigilog-cli: ";
  // Messages keep their own line breaks; anything else a nick or a path
  // brings along is written as an escape.
  std::size_t start = 0;
  // The <= lets an empty message still run once for its single empty piece; the break below is the
  // only exit. For "a\nb": piece "a", a line break, piece "b", stop.
  while (start <= message.size()) {
    const std::size_t end =
        std::min(message.find_first_of("\r\n", start), message.size());
    AppendEscaped(message.substr(start, end - start), text);
    if (end == message.size()) break;
    // A CR or LF becomes a plain line break, written after the escaped piece before it.
    text += '\n';
    start = end + 1;
  }
  text += '\n';
  // Prefix and message go out in one fputs and are flushed at once, so the line is not held in a
  // buffer behind later output.
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void PrintJson(const nlohmann::json& doc) {
  // ensure_ascii off keeps Cyrillic and other UTF-8 as it is; the replace handler puts U+FFFD for
  // invalid UTF-8 where dump would otherwise throw.
  std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
}

void PrintJson(const nlohmann::ordered_json& doc) {
  std::cout << doc.dump(2, ' ', false,
                        nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
}

void RunCommand(int& exit_code, const std::function<int()>& body) {
  try {
    // Only exceptions derived from std::exception are turned into kExitRefused; any other kind
    // leaves exit_code unchanged and propagates.
    exit_code = body();
  } catch (const std::exception& e) {
    PrintError(e.what());
    exit_code = kExitRefused;
  }
}

}  // namespace vigilog::cli
