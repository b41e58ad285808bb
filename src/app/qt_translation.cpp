// Loading Qt's Russian catalogue: the program's own texts are Russian
// whatever the desktop's language, so Qt's must be too.
#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace vigilog::app {

QStringList QtTranslationFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath("translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString InstallQtTranslation(const QStringList& folders) {
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QString::fromLatin1(kQtCatalogue), folder) &&
        QCoreApplication::installTranslator(translator)) {
      return folder;
    }
    delete translator;
  }
  return QString();
}

}  // namespace vigilog::app
