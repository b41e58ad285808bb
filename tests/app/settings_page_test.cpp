// The settings page: defaults, the changed state and "Отменить", the
// warning before highlighting, the dependent fields, the HitImpulse field
// and what "Сохранить" writes.
#include "app/settings_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "app/app_state.h"
#include "app/colour_button.h"
#include "app/options_panel.h"
#include "app/path_field.h"
#include "app/table_editor.h"
#include "app_test_support.h"
#include "settings/settings_store.h"

using namespace vigilog;
using namespace vigilog::app;
using namespace vigilog::app::testing;

namespace {

// Tests the settings page by building a Fixture for each case, driving its controls by object
// name, and checking three things: the widgets, the shared AppState options, and what lands in the
// scratch config folder. The Fixture optionally writes an options.ini first, points
// state.config_dir at the scratch folder, loads the page and clears its changed flag. Because of
// that, the cancel button starts disabled and any later enabling comes from the test's own action.
// Modal warnings are answered through ModalAnswerer callbacks. Stored values are read back from
// disk through ReadOptions and LoadWeaponTables rather than from state.options.
struct Fixture {
  ScratchConfig config;
  AppState state;
  std::unique_ptr<SettingsPage> page;

  // With an empty argument no options.ini is written, so the page loads the defaults checked in
  // StartsWithTheDefaultsWithoutOptionsIni. SetChanged(false) comes after LoadOptions so that
  // filling the controls does not count as a user change.
  explicit Fixture(const QByteArray& options_ini = {}) {
    if (!options_ini.isEmpty()) config.WriteOptions(options_ini);
    state.config_dir = config.fs();
    page = std::make_unique<SettingsPage>(state);
    page->LoadOptions();
    page->SetChanged(false);
    page->show();
  }
  template <typename T>
  T* Find(const char* name) const {
    return page->findChild<T*>(name);
  }
  // Reads options.ini from disk, separately from state.options, so a test sees only what a save
  // actually wrote.
  Options Stored() const { return ReadOptions(config.fs() / "options.ini"); }
};

}  // namespace

class SettingsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void StartsWithTheDefaultsWithoutOptionsIni() {
    Fixture f;
    QVERIFY(f.Find<QRadioButton>("RadioButton9")->isChecked());  // last file
    QVERIFY(f.Find<QRadioButton>("RadioButton1")->isChecked());  // HTML
    QVERIFY(f.Find<QRadioButton>("RadioButton7")
                ->isChecked());  // ask for the edition
    QVERIFY(
        f.Find<QRadioButton>("RadioButton10")->isChecked());  // log's folder
    QVERIFY(f.Find<QCheckBox>("CheckBox6")->isChecked());
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox9"}) {
      QVERIFY(!f.Find<QCheckBox>(box)->isChecked());
    }
    QCOMPARE(f.Find<ColourButton>("ColorButton1")->colour(), Rgb(128, 0, 128));
    QCOMPARE(f.Find<ColourButton>("ColorButton2")->colour(), Rgb(255, 0, 0));
    QCOMPARE(f.Find<ColourButton>("ColorButton3")->colour(), Rgb(0, 0, 255));
    QCOMPARE(f.Find<QSpinBox>("Spin1")->value(), 2);
    QCOMPARE(f.Find<QLineEdit>("Edit4")->text(), QString(kDefaultHims));
    for (const char* field : {"Edit1", "Edit2", "Edit3"}) {
      QVERIFY(!f.Find<PathField>(field)->isEnabled());
    }
    QVERIFY(!f.page->cancel_button()->isEnabled());
    QVERIFY(f.page->save_button()->isEnabled());
  }

  // Changing the spin box updates state.options.maxhim to 5 yet leaves cancel disabled, while a
  // checkbox click enables it.
  void UserChangesEnableCancelButTheCountDoesNot() {
    Fixture f;
    f.Find<QSpinBox>("Spin1")->setEnabled(true);
    f.Find<QSpinBox>("Spin1")->setValue(5);
    QVERIFY(!f.page->cancel_button()->isEnabled());
    QCOMPARE(f.state.options.maxhim, 5.0);
    f.Find<QCheckBox>("CheckBox3")->click();
    QVERIFY(f.page->cancel_button()->isEnabled());
    QVERIFY(f.state.options.adddate);
  }

  void CancelBringsBackTheFileAndTheFolderRule() {
    Fixture f;
    auto* defdir = f.Find<QCheckBox>("AdvOfficeCheckBox2");
    defdir->click();
    QVERIFY(defdir->isChecked());
    QVERIFY(f.Find<PathField>("Edit1")->isEnabled());
    f.page->cancel_button()->click();
    QVERIFY(!defdir->isChecked());
    QVERIFY(!f.Find<PathField>("Edit1")->isEnabled());
    QVERIFY(!f.state.options.defdir);
    QVERIFY(!f.page->cancel_button()->isEnabled());
  }

  // Grid item (0,1) matches CellText(1,2) and the stored cells[1][2], as
  // SaveWritesOptionsAndTables shows with "0.77". Cancel is enabled by hand so that the click
  // reaches its handler.
  void CancelThrowsAwayTableEdits() {
    Fixture f;
    TableEditor* cop = f.page->table_editor(Edition::kCoP);
    const QString before = cop->CellText(1, 2);
    cop->item(0, 1)->setText("999");
    f.page->cancel_button()->setEnabled(true);
    f.page->cancel_button()->click();
    QCOMPARE(cop->CellText(1, 2), before);
  }

  void SaveWritesOptionsAndTables() {
    Fixture f;
    f.Find<QCheckBox>("CheckBox4")->click();
    TableEditor* soc = f.page->table_editor(Edition::kSoC);
    soc->item(0, 1)->setText("0.77");
    f.page->save_button()->click();
    QVERIFY(!f.page->cancel_button()->isEnabled());
    QVERIFY(f.Stored().addtime);
    const WeaponTables tables = LoadWeaponTables(f.config.fs());
    QCOMPARE(tables[Edition::kSoC].cells[1][2], std::string("0.77"));
  }

  // SaveOptions(false) must write options.ini while leaving SCSu.su byte for byte as before, even
  // with an edited grid.
  void SaveWithoutTablesLeavesTheTableFiles() {
    Fixture f;
    const QByteArray before = ReadBytes(f.config.File("SCSu.su"));
    f.page->table_editor(Edition::kCS)->item(0, 1)->setText("0.01");
    f.Find<QCheckBox>("CheckBox5")->click();
    QVERIFY(f.page->SaveOptions(/*with_tables=*/false));
    QCOMPARE(ReadBytes(f.config.File("SCSu.su")), before);
    QVERIFY(f.Stored().showfoldscr);
    // The edit stays in the grid, and can no longer be undone.
    QCOMPARE(f.page->table_editor(Edition::kCS)->CellText(1, 2),
             QString("0.01"));
    QVERIFY(!f.page->cancel_button()->isEnabled());
  }

  // Each row pairs a highlight box with its colour picker. The "known" answer keeps the tick and
  // enables the picker, the "ban all" answer leaves both off.
  void WarningBeforeHighlighting_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ticked");
    const QString known = "Не умничай, я в курсе";
    const QString ban = "Мне пофиг, всех забаню";
    QTest::newRow("composite, known") << "CheckBox1"
                                      << "ColorButton1" << known << true;
    QTest::newRow("over-limit, ban all") << "CheckBox2"
                                         << "ColorButton2" << ban << false;
    QTest::newRow("hit impulse, known") << "CheckBox9"
                                        << "ColorButton3" << known << true;
    QTest::newRow("hit impulse, ban all") << "CheckBox9"
                                          << "ColorButton3" << ban << false;
  }
  void WarningBeforeHighlighting() {
    QFETCH(QString, box);
    QFETCH(QString, picker);
    QFETCH(QString, answer);
    QFETCH(bool, ticked);
    Fixture f;
    // The callback clicks the button whose text is the row's answer, and answered() counts how
    // many dialogs it saw.
    ModalAnswerer answerer(
        [&](QWidget* dialog) { ClickButton(dialog, answer); });
    auto* check = f.page->findChild<QCheckBox*>(box);
    check->click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.title(), QString("Внимание"));
    QCOMPARE(check->isChecked(), ticked);
    QCOMPARE(f.page->findChild<ColourButton*>(picker)->isEnabled(), ticked);
    // Only the hit-impulse box also governs the Spin1 count.
    if (box == "CheckBox9")
      QCOMPARE(f.Find<QSpinBox>("Spin1")->isEnabled(), ticked);
    QVERIFY(f.page->cancel_button()->isEnabled());

    // Unticking asks nothing and disables the picker.
    if (ticked) {
      // Any dialog that does appear is hidden so the test cannot block, and the expected count is
      // zero.
      ModalAnswerer none([](QWidget* dialog) { dialog->hide(); });
      check->click();
      // Lets any queued dialog open before the count is checked.
      QCoreApplication::processEvents();
      QCOMPARE(none.answered(), 0);
      QVERIFY(!check->isChecked());
      QVERIFY(!f.page->findChild<ColourButton*>(picker)->isEnabled());
    }
  }

  // Escape and close() must leave the dialog visible. Only the button click ends it, returning
  // kWarningKnown.
  void WarningDialogHasNoWayOutButItsButtons() {
    QWidget parent;
    ModalAnswerer answerer([](QWidget* dialog) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      dialog->close();
      QVERIFY(dialog->isVisible());
      ClickButton(dialog, "Не умничай, я в курсе");
    });
    QCOMPARE(OptionsPanel::AskHighlightWarning(&parent),
             OptionsPanel::kWarningKnown);
  }

  // hlhit=1 ticks CheckBox2 while colenabl2=0 keeps ColorButton2 disabled. colenabl3=1 and
  // maxhimenable=1 enable ColorButton3 and Spin1 as stored.
  void LoadRestoresPickerStatesAsStored() {
    // A ticked box whose picker was stored disabled shows it disabled: the
    // load does not run the box's click rule.
    Fixture f(
        "[options]\r\nhlhit=1\r\ncolenabl2=0\r\nhlhim=1\r\ncolenabl3="
        "1\r\nmaxhimenable=1\r\n");
    QVERIFY(f.Find<QCheckBox>("CheckBox2")->isChecked());
    QVERIFY(!f.Find<ColourButton>("ColorButton2")->isEnabled());
    QVERIFY(f.Find<ColourButton>("ColorButton3")->isEnabled());
    QVERIFY(f.Find<QSpinBox>("Spin1")->isEnabled());
  }

  void DependentFields() {
    Fixture f;
    f.Find<QRadioButton>("RadioButton8")->click();
    QVERIFY(f.Find<PathField>("Edit2")->isEnabled());
    QVERIFY(f.state.options.server && !f.state.options.recent);
    f.Find<QRadioButton>("RadioButton9")->click();
    QVERIFY(!f.Find<PathField>("Edit2")->isEnabled());
    f.Find<QRadioButton>("RadioButton11")->click();
    QVERIFY(f.Find<PathField>("Edit3")->isEnabled());
    QVERIFY(f.state.options.scrtofold && !f.state.options.scrtolog);
    f.Find<QCheckBox>("CheckBox8")->click();
    QVERIFY(!f.Find<QCheckBox>("CheckBox7")->isEnabled());
    f.Find<QCheckBox>("CheckBox8")->click();
    QVERIFY(f.Find<QCheckBox>("CheckBox7")->isEnabled());
  }

  // server=1 selects RadioButton8 and enables Edit2, which shows the stored log path. defdir=1
  // enables Edit1, text=1 selects RadioButton3, and defcs=1 with showgame=0 selects RadioButton5.
  void StoredChoicesComeBackOnTheirControls() {
    Fixture f(
        "[options]\r\nserver=1\r\nrecent=0\r\nlog=/srv/"
        "x.log\r\ndefdir=1\r\ndir=/srv\r\n"
        "text=1\r\nhtml=0\r\ndefcs=1\r\nshowgame=0\r\nformscr=1\r\n");
    QVERIFY(f.Find<QRadioButton>("RadioButton8")->isChecked());
    QVERIFY(f.Find<PathField>("Edit2")->isEnabled());
    QCOMPARE(f.Find<PathField>("Edit2")->text(), QString("/srv/x.log"));
    QVERIFY(f.Find<PathField>("Edit1")->isEnabled());
    QVERIFY(f.Find<QRadioButton>("RadioButton3")->isChecked());
    QVERIFY(f.Find<QRadioButton>("RadioButton5")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("CheckBox7")->isEnabled());
  }

  // Rows give the keys typed and the text expected. For example "1,5 2.5" shows "1.5 2.5", "10:20"
  // shows "10;20", "1x2y;" shows "12;" and "10 ;" shows "10;".
  void HitImpulseFieldFiltersKeysAndCleansUp_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma and point become a point") << "1,5 2.5"
                                                    << "1.5 2.5";
    QTest::newRow("colon becomes a semicolon") << "10:20"
                                               << "10;20";
    QTest::newRow("letters are dropped") << "1x2y;"
                                         << "12;";
    QTest::newRow("blank before a semicolon goes") << "10 ;"
                                                   << "10;";
  }
  // The shown text must also reach state.options.hims at once and enable cancel.
  void HitImpulseFieldFiltersKeysAndCleansUp() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Fixture f;
    auto* field = f.Find<QLineEdit>("Edit4");
    field->clear();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);
    QCOMPARE(QString::fromStdString(f.state.options.hims), shown);
    QVERIFY(f.page->cancel_button()->isEnabled());
  }

  // The raw "10;;20" is written to options.ini, while the field and ReadOptions both give the
  // normalised "10; 20;".
  void HitImpulseListIsStoredAsTypedAndShownNormalised() {
    Fixture f;
    auto* field = f.Find<QLineEdit>("Edit4");
    field->clear();
    QTest::keyClicks(field, "10;;20");
    f.page->save_button()->click();
    QCOMPARE(field->text(), QString("10; 20;"));
    QCOMPARE(f.Stored().hims, std::string("10; 20;"));  // read back normalised
    QVERIFY(ReadBytes(f.config.OptionsIni()).contains("hims=10;;20"));
  }

  // Setting showgame=false and defcop=true directly on the state, then calling
  // OptionsChangedElsewhere, must select RadioButton6 and count as an unsaved change.
  void EditionChosenElsewhereShowsAsAChange() {
    Fixture f;
    f.state.options.showgame = false;
    f.state.options.defcop = true;
    f.page->OptionsChangedElsewhere();
    QVERIFY(f.Find<QRadioButton>("RadioButton6")->isChecked());
    QVERIFY(f.page->cancel_button()->isEnabled());
  }

  // middle samples the centre pixel of a grab. When disabled, red must still lead green and blue
  // by more than 60 yet differ from pure red. After SetColour blue while disabled, blue must lead
  // by the same margin.
  void DisabledPickerShowsItsColourDimmed() {
    ColourButton picker;
    picker.SetColour(Rgb(255, 0, 0));
    picker.resize(picker.sizeHint());
    const auto middle = [&picker] {
      const QImage image = picker.grab().toImage();
      return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    QCOMPARE(middle(), QColor(255, 0, 0));
    picker.setEnabled(false);
    const QColor dimmed = middle();
    // Still the stored red, only paler: not the style's grey.
    QVERIFY2(dimmed.red() > dimmed.green() + 60 && dimmed.red() > dimmed.blue() + 60,
             qPrintable(dimmed.name()));
    QVERIFY(dimmed != QColor(255, 0, 0));
    picker.SetColour(Rgb(0, 0, 255));
    const QColor blue = middle();
    QVERIFY2(blue.blue() > blue.red() + 60 && blue.blue() > blue.green() + 60,
             qPrintable(blue.name()));
  }

};

// QTEST_MAIN creates the application object widgets need and runs each private slot in turn. The
// moc include is needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
