// Whether a standard stream is an interactive terminal (vigilog-cli draws its
// progress bar only there).
#pragma once

namespace vigilog {

// True when standard error is a terminal (a console window on Windows).
bool StderrIsTerminal();

}  // namespace vigilog
