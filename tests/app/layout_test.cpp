// Whole pages and whole values: at the default window size every page shows
// its values without scrolling sideways, and at any size a value too wide for
// its room is elided with "…" and carries the whole value as its tooltip.
#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>

#include "app/dossier_page.h"
#include "app/frag_grid_view.h"
#include "app/main_window.h"
#include "app/options_panel.h"
#include "app/player_list_delegate.h"
#include "app/settings_page.h"
#include "app/shots_page.h"
#include "app/table_editor.h"
#include "app/value_label.h"
#include "app_test_support.h"
#include "log/open_file_log.h"
#include "settings/settings_store.h"

using namespace vigilog;
using namespace vigilog::app;
using namespace vigilog::app::testing;

namespace {

constexpr int kChangedTimes = 12;

// The sample log, plus listings in which Snork666 comes back with a new hash,
// IP and session id each time: the widest identity values a dossier shows.
QString LogWithChangingIdentity(const ScratchConfig& config) {
  QByteArray bytes = ReadBytes(SourcePath("data/sample/server.log"));
  for (int i = 1; i <= kChangedTimes; ++i) {
    bytes += "- sv_listplayers\r\n";
    bytes += QString("- (player session id : %1), (name : Snork666), (hash : %2), "
                     "(ip: 191.161.168.%3), (ping: 78)\r\n")
                 .arg(100 + i)
                 .arg(QString("%1").arg(i, 2, 10, QChar('0')).repeated(16))
                 .arg(100 + i)
                 .toLatin1();
  }
  const QString path = config.File("changing.log");
  WriteBytes(path, bytes);
  return path;
}

int RowOf(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text() == text) return i;
  }
  return -1;
}

// What a value label shows is its whole value, or fits its room, ends in "…"
// and has the whole value as tooltip.
void VerifyShownWholeOrElided(ValueLabel* label) {
  const QString shown = label->text();
  if (shown == label->value()) {
    QVERIFY2(label->toolTip().isEmpty(), qPrintable(label->value()));
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
             qPrintable(shown));
    return;
  }
  QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
  QCOMPARE(label->toolTip(), label->value());
  QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
           qPrintable(shown));
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT
 private slots:
  // The default window, at its default place, fits a 1366 x 768 screen with
  // a task bar of up to 48 pixels.
  void TheDefaultWindowFitsASmallScreen() {
    const MainFormGeometry g;
    QVERIFY(g.left + g.width <= 1366);
    QVERIFY(g.top + g.height <= 768 - 48);
  }

  // At the default size, less a window manager's title bar and borders, no
  // page needs scrolling sideways, the settings need no scrolling at all and
  // no dossier value is shortened.
  void EveryPageIsWholeAtTheDefaultSize() {
    ScratchConfig config;
    const QString log = LogWithChangingIdentity(config);
    MainWindow w(config.fs());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const MainFormGeometry g;
    QTRY_COMPARE(w.frameGeometry().size(), QSize(g.width, g.height));
    w.resize(g.width - 2 * 4, g.height - 36);  // the frame of a decorated window
    QCoreApplication::processEvents();
    w.LoadNewLog(log);
    QCOMPARE(w.state().log.game_build, 3795);

    // Page 0: every column of the shot table in view, for a player and for all.
    w.pages()->setCurrentIndex(MainWindow::kShotsPage);
    ShotsPage* shots = w.shots_page();
    for (int row = 1; row < shots->list_name()->count(); ++row) {
      shots->list_name()->setCurrentRow(row);
      for (QAction* mode : {shots->killer_action(), shots->killed_action(), shots->all_action()}) {
        if (!mode->isEnabled()) continue;
        mode->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(shots->grid()->horizontalScrollBar()->maximum() == 0,
                 qPrintable(shots->list_name()->item(row)->text() + " " + mode->text()));
      }
    }

    // Page 1: the widest identity values whole.
    w.pages()->setCurrentIndex(MainWindow::kDossierPage);
    DossierPage* dossier = w.dossier_page();
    QTRY_VERIFY(dossier->IndexReady());  // the dossier fills in at the click
    const int snork = RowOf(dossier->list_name2(), "Snork666");
    QVERIFY(snork >= 0);
    dossier->list_name2()->setCurrentRow(snork);
    QCoreApplication::processEvents();
    QCOMPARE(dossier->values()[1]->value(),
             QString("%1 (изменялся %2 раз)").arg(QString("12").repeated(16)).arg(kChangedTimes));
    QVERIFY(dossier->values()[2]->value().endsWith(QString(" (изменялся %1 раз)").arg(kChangedTimes)));
    for (ValueLabel* value : dossier->values()) {
      QVERIFY2(!value->elided(), qPrintable(value->value()));
      VerifyShownWholeOrElided(value);
    }

    // Page 4: the options without scrolling, the nine columns of each table.
    w.pages()->setCurrentIndex(MainWindow::kSettingsPage);
    QTabWidget* sub_pages = w.settings_page()->findChild<QTabWidget*>("SettingsSubPages");
    QVERIFY(sub_pages);
    sub_pages->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* scroll = w.settings_page()->options_panel()->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    const QList<TableEditor*> editors = w.settings_page()->findChildren<TableEditor*>();
    QCOMPARE(editors.size(), 3);
    for (TableEditor* editor : editors) {
      sub_pages->setCurrentWidget(editor);
      QCoreApplication::processEvents();
      QVERIFY2(editor->horizontalScrollBar()->maximum() == 0, qPrintable(editor->objectName()));
    }

    // The status bar: the log's path and the edition whole.
    QVERIFY(!w.path_panel()->elided());
    // (An unknown build's longer text, "Неизвестная игра (build 2571)", is
    // elided with its tooltip: the panel keeps its designed 190 pixels.)
    for (int build : {3312, 3795, 3967, 0}) {
      for (bool by_hand : {false, true}) {
        const QString edition = QString::fromStdString(EditionText(build, by_hand));
        w.edition_panel()->SetValue(edition);
        QVERIFY2(!w.edition_panel()->elided(), qPrintable(edition));
      }
    }
    w.close();
  }

  // At the smallest window a value that does not fit is elided, with its
  // whole text as tooltip, and the whole value is what the program keeps.
  void ValuesTooWideAreElidedWithTheirWholeTextAsTooltip() {
    ScratchConfig config;
    const QString deep = config.File(QString("папка с логами сервера/").repeated(6));
    QVERIFY(QDir().mkpath(deep));
    const QString log = deep + "changing.log";
    QVERIFY(QFile::copy(LogWithChangingIdentity(config), log));
    {
      MainWindow w(config.fs());
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.resize(w.minimumSize());
      QCoreApplication::processEvents();
      w.LoadNewLog(QDir::toNativeSeparators(log));

      // The path panel: elided in the middle, the whole path kept.
      ValueLabel* path = w.path_panel();
      QVERIFY(path->elided());
      QCOMPARE(path->value(), QDir::toNativeSeparators(log));
      QVERIFY(path->text().startsWith(path->value().left(5)));
      QVERIFY(path->text().endsWith("changing.log"));
      VerifyShownWholeOrElided(path);

      // The dossier at its narrowest: a blocked-line entry is the longest nick.
      w.pages()->setCurrentIndex(MainWindow::kDossierPage);
      DossierPage* dossier = w.dossier_page();
      QTRY_VERIFY(dossier->IndexReady());  // the dossier fills in at the click
      QListWidget* list = dossier->list_name2();
      int blocked = -1;
      for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith("- Client")) blocked = i;
      }
      QVERIFY(blocked >= 0);
      for (int row : {blocked, RowOf(list, "Snork666")}) {
        list->setCurrentRow(row);
        QCoreApplication::processEvents();
        for (ValueLabel* value : dossier->values()) VerifyShownWholeOrElided(value);
      }
      bool some_elided = false;
      for (ValueLabel* value : dossier->values()) some_elided |= value->elided();
      QVERIFY(some_elided);

      // A list entry wider than its list: "…" and the whole entry as tooltip.
      list->scrollToItem(list->item(blocked));
      const QRect rect = list->visualRect(list->model()->index(blocked, 0));
      auto* delegate = qobject_cast<PlayerListDelegate*>(list->itemDelegate());
      QVERIFY(delegate);
      QStyleOptionViewItem option;
      option.initFrom(list->viewport());
      option.rect = rect;
      const QString entry = list->item(blocked)->text();
      const QString shown = delegate->ShownText(option, list->model()->index(blocked, 0));
      QVERIFY2(shown != entry && shown.endsWith(QChar(0x2026)), qPrintable(shown));
      QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
      QCoreApplication::sendEvent(list->viewport(), &help);
      QTRY_COMPARE(QToolTip::text(), entry);
      QToolTip::hideText();
      w.close();
    }
    // What is kept is the whole path, not what the panel showed.
    QCOMPARE(QString::fromStdString(ReadOptions(config.fs() / "options.ini").recentfile),
             QDir::toNativeSeparators(log));
  }

  // The label itself: whole when it fits, elided as it narrows, whole again
  // as it widens.
  void AValueLabelFollowsItsWidth() {
    ValueLabel label("95a11239a77d1731a8bf2d3a5b9aa904 (изменялся 3 раз)");
    label.resize(label.sizeHint());
    label.show();
    QVERIFY(!label.elided());
    QVERIFY(label.toolTip().isEmpty());
    label.resize(label.sizeHint().width() / 2, label.height());
    QVERIFY(label.elided());
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QCOMPARE(label.toolTip(), label.value());
    QVERIFY(label.minimumSizeHint().width() < label.width());
    label.resize(label.sizeHint());
    QVERIFY(!label.elided());
    QVERIFY(label.toolTip().isEmpty());
    label.SetValue("нет данных");
    QCOMPARE(label.text(), QString("нет данных"));
  }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
