// Qt's own texts in Russian (file dialogs, message boxes, standard buttons):
// Qt's translation catalogue, found beside the program or in Qt's own folder.
#pragma once

#include <QString>
#include <QStringList>

namespace vigilog::app {

// Qt's catalogue for its base modules (Core, Gui, Widgets), without ".qm".
inline constexpr const char* kQtCatalogue = "qtbase_ru";

// The folders searched for the catalogue, in this order: "translations"
// beside the executable (the Windows package, a portable install), then Qt's
// own translations folder (Debian's qt6-translations-l10n).
QStringList QtTranslationFolders();

// Loads the catalogue from the first of `folders` that holds it and installs
// it in the application (which must exist). Returns the folder it came from,
// or an empty text when none holds it: Qt's texts then stay English.
QString InstallQtTranslation(const QStringList& folders = QtTranslationFolders());

}  // namespace vigilog::app
