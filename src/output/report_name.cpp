// Report file names.
#include "output/report_name.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "output/file_name.h"
#include "platform/local_time.h"

namespace vigilog {

std::string_view ReportExtension(ReportType type) {
  switch (type) {
    case ReportType::kHtml:
      return ".html";
    case ReportType::kWord:
      return ".doc";
    case ReportType::kText:
    case ReportType::kSignedLog:
      return ".txt";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer.
  return ".txt";
}

ReportClock ReportClockNow() {
  const std::tm tm = LocalTime(std::time(nullptr));
  // tm_year counts from 1900 and tm_mon from 0, while ReportClock keeps the calendar year and a
  // month from 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
          tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

std::string ProposeReportFileName(std::string_view nick, bool add_date,
                                  bool add_time, const ReportClock& now) {
  // The dialog opens in the report folder with this name: a nick such as
  // "..\..\x" must not propose a file elsewhere.
  std::string name = FileNameFromNick(nick);
  char buf[32];
  if (add_date) {
    // Each field keeps its last two digits and is padded to two, so day 5 and month 3 start the
    // piece as " 05-03-" and it fits the 32-byte buffer.
    std::snprintf(buf, sizeof buf, " %02d-%02d-%02d", now.day % 100,
                  now.month % 100, now.year % 100);
    name += buf;
  }
  if (add_time) {
    std::snprintf(buf, sizeof buf, " %02d-%02d-%02d", now.hour % 100,
                  now.minute % 100, now.second % 100);
    name += buf;
  }
  return name;
}

std::string EnsureExtension(std::string_view name, std::string_view extension) {
  std::string out(name);
  if (name.find(extension) == std::string_view::npos) out += extension;
  return out;
}

ReportDialogSetup ProposeReportDialog(std::string_view selected_nick,
                                      const Options& options,
                                      const ReportClock& now,
                                      bool signed_copy_offered) {
  ReportDialogSetup setup;
  // The settings page keeps exactly one of the three; html is the default.
  ReportType type = options.word   ? ReportType::kWord
                    : options.text ? ReportType::kText
                                   : ReportType::kHtml;
  // A set html flag wins over word and text, so with several flags on the web page is still
  // preselected.
  if (options.html) type = ReportType::kHtml;
  setup.file_name =
      EnsureExtension(ProposeReportFileName(selected_nick, options.adddate,
                                            options.addtime, now),
                      ReportExtension(type));
  setup.filter = kReportFilter3;
  setup.preselected = type;
  // The fourth filter adds the signed log, whose file must hold ".txt". It is ensured on top of
  // the extension already added, so nick "bob" with html becomes "bob.html.txt".
  if (signed_copy_offered) {
    setup.filter = kReportFilter4;
    setup.preselected = ReportType::kSignedLog;
    setup.file_name = EnsureExtension(setup.file_name, ".txt");
  }
  return setup;
}

std::string ReportPathForType(std::string_view chosen_name, ReportType type) {
  // The Word name is passed unchanged because WriteWordReport ensures ".doc" itself and reports
  // the final path.
  if (type == ReportType::kWord) return std::string(chosen_name);
  return EnsureExtension(chosen_name, ReportExtension(type));
}

}  // namespace vigilog
