// Qt's own texts in Russian: the catalogue is found (beside the program
// first, then in Qt's folder) and standard buttons and dialogs speak Russian.
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/qt_translation.h"

using namespace vigilog::app;

class QtTranslationTest : public QObject {
  Q_OBJECT
 private slots:
  // Each case starts with no catalogue installed.
  void cleanup() {
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }

  void TheProgramsOwnFolderComesBeforeQtsFolder() {
    const QStringList folders = QtTranslationFolders();
    QCOMPARE(folders.size(), 2);
    QCOMPARE(folders[0], QCoreApplication::applicationDirPath() + "/translations");
    QCOMPARE(folders[1], QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }

  void StandardTextsAreRussian() {
    QCOMPARE(InstallQtTranslation(),
             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                         QDialogButtonBox::Open);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Отмена"));
    QCOMPARE(box.button(QDialogButtonBox::Open)->text(), QString("Открыть"));
    QMessageBox message(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(message.button(QMessageBox::Yes)->text().remove('&'), QString("Да"));
    QCOMPARE(message.button(QMessageBox::No)->text().remove('&'), QString("Нет"));
    // The widgets of Qt's own file dialog ("Look in:", "File name:").
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    bool russian_label = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      if (label->text().contains(QString("Имя файла"))) russian_label = true;
      QVERIFY2(!label->text().contains("File name"), qPrintable(label->text()));
      QVERIFY2(!label->text().contains("Look in"), qPrintable(label->text()));
    }
    QVERIFY(russian_label);
  }

  // A catalogue beside the program wins over Qt's, and folders without one
  // are passed over.
  void TheFirstFolderHoldingTheCatalogueIsUsed() {
    QTemporaryDir empty;
    QTemporaryDir beside;
    const QString qt_folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY(QFile::copy(qt_folder + "/qtbase_ru.qm", beside.filePath("qtbase_ru.qm")));
    QCOMPARE(InstallQtTranslation({empty.path(), beside.path(), qt_folder}), beside.path());
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Отмена"));
  }

  void WithoutACatalogueTheTextsStayEnglish() {
    QTemporaryDir empty;
    QCOMPARE(InstallQtTranslation({empty.path(), QString()}), QString());
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));
  }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
