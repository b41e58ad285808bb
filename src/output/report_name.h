// The report's file name: the name proposed from the nick and the clock, the
// save types of the dialog, and the "extension ensured" rule.
#pragma once

#include <string>
#include <string_view>

#include "settings/options.h"

namespace vigilog {

enum class ReportType { kHtml = 1, kWord = 2, kText = 3, kSignedLog = 4 };

// ".html", ".doc", ".txt", ".txt".
std::string_view ReportExtension(ReportType type);

inline constexpr std::string_view kReportFilter3 =
    "Веб-страница (*.html)|*.html|Документ Word (*.doc)|*.doc|Текстовый "
    "документ (*.txt)|*.txt";
inline constexpr std::string_view kReportFilter4 =
    "Веб-страница (*.html)|*.html|Документ Word (*.doc)|*.doc|Текстовый "
    "документ (*.txt)|*.txt|"
    "Лог с подписью (*.txt)|*.txt";

// A local date and time, as the clock gave it.
struct ReportClock {
  int year = 2000, month = 1, day = 1;  // month and day from 1
  int hour = 0, minute = 0, second = 0;
};
ReportClock ReportClockNow();

// The nick (cleaned as FileNameFromNick does), then " dd-mm-yy" with
// `add_date`, then " hh-mm-ss" with `add_time`.
std::string ProposeReportFileName(std::string_view nick, bool add_date,
                                  bool add_time, const ReportClock& now);

// Appends `extension` unless the name already contains it anywhere (a
// case-sensitive substring test, not a test of the name's end).
std::string EnsureExtension(std::string_view name, std::string_view extension);

// What the save dialog opens with.
struct ReportDialogSetup {
  std::string file_name;  // the proposed name with its extension(s) ensured
  std::string_view filter;
  ReportType preselected = ReportType::kHtml;
};
// `signed_copy_offered`: the signature was confirmed and neither "Потерянные
// фраги" nor "Все фраги" is down.
ReportDialogSetup ProposeReportDialog(std::string_view selected_nick,
                                      const Options& options,
                                      const ReportClock& now,
                                      bool signed_copy_offered);

// The path written for the type chosen in the dialog: ".html" and ".txt" are
// ensured here; the document writer ensures ".doc" itself.
std::string ReportPathForType(std::string_view chosen_name, ReportType type);

}  // namespace vigilog
