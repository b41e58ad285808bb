// The program's own names and web addresses: window captions, the author
// credit of the status bar and the built-in help page.
#pragma once

namespace vigilog::app {

inline constexpr const char* kMainWindowTitle = "Vigilog 4.31";
inline constexpr const char* kSplashTitle = "Vigilog v4.31";

// The credit panel of the status bar and the page it opens in the browser.
inline constexpr const char* kAuthorCredit = "© Авторы Vigilog";
inline constexpr const char* kAuthorUrl = "https://vigilog.example.org/";

// The help page ships inside the program, so it reads the same offline.
inline constexpr const char* kHelpHomeUrl = "qrc:/help/index.html";

}  // namespace vigilog::app
