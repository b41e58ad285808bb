// The verification bar's status panel shows a copy's verdict whole: it names
// the player and counts, which the designed width cannot hold.
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include "app/verification_bar_widget.h"
#include "signing/verification_bar.h"

using namespace vigilog;
using namespace vigilog::app;

class VerificationBarWidgetTest : public QObject {
  Q_OBJECT
 private slots:
  void CopyVerdictsShowWholeAndTheWidthComesBack();
};

void VerificationBarWidgetTest::CopyVerdictsShowWholeAndTheWidthComesBack() {
  VerificationBarWidget bar;
  // The panel width measured at this bar size is the designed width that the last check expects
  // back.
  bar.resize(900, 20);
  const QLabel* status = bar.status_panel();
  const int designed = status->width();
  for (const char* text :
       {"Копия лога игрока Wolf_77_the_longest_nick: 79 строк из 301, подлинная",
        "Копия лога: 4 строки из 9, полнота не доказана"}) {
    // Each long copy verdict must appear unabridged, and the panel must widen to at least the
    // advance of its text.
    bar.Show({"Лог имеет подпись", StatusImage::kTick, text, "", false});
    QCOMPARE(status->text(), QString::fromUtf8(text));
    QVERIFY2(status->width() >=
                 status->fontMetrics().horizontalAdvance(status->text()),
             text);
  }
  // A short verdict shown afterwards must shrink the panel back to exactly the designed width.
  bar.Show({"Лог имеет подпись", StatusImage::kTick, "Лог подлинный", "", false});
  QCOMPARE(status->width(), designed);
}

QTEST_MAIN(VerificationBarWidgetTest)
#include "verification_bar_widget_test.moc"
