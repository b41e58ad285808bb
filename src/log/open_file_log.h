// The loading pass OpenFileLog: reads one log, classifies its lines and fills a
// new ParsedLog plus everything the caller shows or starts after a load.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/parsed_log.h"

namespace vigilog {

// The settings that settle the edition of a log without a build line, and
// decide whether the scan starts (keys of section [options]).
struct EditionSettings {
  bool showgame = true;
  bool defsoc = false;
  bool defcs = false;
  bool defcop = false;
};

// What the edition dialog answered: the build of the chosen edition (3312,
// 3795 or 3967) and whether "Больше не спрашивать" was ticked.
struct EditionChoice {
  int game_build = 3312;
  bool dont_ask_again = false;
};

// Asked only when the log named no build and `showgame` is on. The desktop
// program shows its dialog; the CLI answers from --edition. May be called on
// the thread that runs OpenFileLog.
using EditionChooser = std::function<EditionChoice()>;

// Progress of the pass, 0.0 to 1.0, called on the thread that runs
// OpenFileLog a few hundred times per file at most.
using LoadProgress = std::function<void(double fraction)>;

struct LoadRequest {
  std::filesystem::path path;  // CurrentLogPath
  std::string reselect_nick;   // entry of ListName to select again; empty: none
  // KillFormat and GameBuild before the pass: 0 from the open sequence; the
  // refresh passes the previous values (a GameBuild chosen by hand stays).
  int kill_format = 0;
  int game_build = 0;
  bool game_build_by_hand = false;  // the previous GameBuild came from a choice
  EditionSettings edition;
  bool hlhit = false;
  bool hlhim = false;
  EditionChooser choose_edition;  // empty: a log that needs the dialog keeps 0
  LoadProgress progress;          // may be empty
  const std::atomic<bool>* stop = nullptr;  // set to abandon the pass
  // Collation of PlayerNames: an ICU locale name; empty means the user's.
  std::string collation_locale;
  // Threads for the line classification; 0 picks (at most two).
  int threads = 0;
  // Memory the caller needs beside the store for what it builds from the
  // log (the desktop program's tables and scan), as a share of the store.
  double memory_headroom = 0.1;
  // Memory the system can give; nullopt asks the system (tests inject it).
  std::optional<std::uint64_t> available_memory;
  // Bytes of the file to read at most (a follower reads a growing log up to
  // its last line end).
  std::uint64_t read_limit = UINT64_MAX;
};

enum class LoadStatus {
  kOk,
  kWrongExtension,  // message box "Неверный файл" with `message`
  kReadError,       // `message` is the system's error text
  kStopped,         // `stop` was set
  // The log would not fit in the memory available: "Сообщение" with
  // `message`, nothing read.
  kTooLarge,
};

struct LoadResult {
  LoadStatus status = LoadStatus::kOk;
  std::string message_title;  // "Неверный файл" (kWrongExtension), "Сообщение" (kTooLarge)
  std::string message;  // exact text of the message (CR between sentences)

  // Everything below is filled only for kOk.
  ParsedLog log;  // the new store; the caller swaps it in

  // The two player lists: ListName ("---- ВСЕ ИГРОКИ ----" then PlayerNames)
  // and ListName2 (PlayerNames), or "Неизвестный контролер" alone in each when
  // KillFormat is 0. Views into `log` or static texts; they stay valid while
  // `log` lives, moved or not.
  std::vector<std::string_view> list_name;
  std::vector<std::string_view> list_name2;
  int list_name_selected = -1;  // index in list_name; -1: none selected
  std::string nick_caption;  // "Ники игроков (N чел.)" or "Ники игроков"
  bool all_frags_enabled = false;  // "Все фраги" becomes enabled
  bool save_disabled = false;      // "Сохранить" becomes disabled

  std::string edition_text;         // second panel of the main status bar
  bool game_build_by_hand = false;  // GameBuild came from a choice or a default
  // True when the log named no build, `showgame` is on and no chooser was
  // given (the CLI warns and names --edition).
  bool edition_unsettled = false;
  // The settings the edition dialog changed; write them back (the desktop
  // program) or ignore them (the CLI).
  std::optional<EditionSettings> new_edition_settings;

  bool start_verification = false;  // line 1 carries the signed-log header
  bool start_scan = false;          // `hlhit` or `hlhim` is on
};

// Step 1 of the pass alone, so that a caller can check before it resets any
// view: nullopt when the extension is exactly ".log" or ".txt", else the
// refusal (status kWrongExtension with its title and message).
std::optional<LoadResult> CheckLogExtension(const std::filesystem::path& path);

// The whole pass. Touches no store of the caller: a refused, unreadable or
// stopped file gives a result without a log, and the caller keeps its own.
// Safe to run on a worker thread.
LoadResult OpenFileLog(const LoadRequest& request);

// The two player lists of `log` into `result` (list_name, list_name2, the
// entry to select, the nick caption and the button states), as the pass
// fills them; the views point into `log`. A store that grew or moved (a
// followed log) has them filled again.
void FillPlayerLists(const ParsedLog& log, std::string_view reselect_nick,
                     LoadResult& result);

// "Тень Чернобыля (build 3312)", ..., "Неизвестная игра (build N)"; with
// `by_hand` and a known build, "Тень Чернобыля (ручн. выб.)" and so on.
std::string EditionText(int game_build, bool by_hand);

}  // namespace vigilog
