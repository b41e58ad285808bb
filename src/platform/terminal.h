// The console side of the command-line programs: whether a stream is a
// terminal, the arguments as UTF-8 and UTF-8 output on Windows consoles.
#pragma once

#include <string>
#include <vector>

namespace vigilog {

// True when standard error is a terminal (a console window on Windows).
bool StderrIsTerminal();

// The program's arguments, argv[0] included, as UTF-8.
// On Windows they are read again from the wide command line, since `argv`
// holds them in the ANSI code page, which cannot spell every file name or
// nick; elsewhere they are `argv` as it is.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes a Windows console show the UTF-8 text the programs write (Cyrillic
// nicks in cmd.exe and PowerShell), and standard output and error carry the
// same bytes as on Linux (no LF to CR LF); nothing elsewhere.
void UseUtf8Console();

}  // namespace vigilog
