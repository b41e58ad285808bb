// The weapon-table grids: what they show, the colours of the three
// ammunition slots, the key filter of the cell editor and Enter navigation.
#include "app/table_editor.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "tables/weapon_table.h"

using vigilog::Edition;
using vigilog::WeaponTable;
using vigilog::app::TableEditor;

namespace {

// Each edition's rows can be read back. Row 0 holds the titles of columns 1 to 9 and column 0
// holds the weapon names of rows 1 to 32. Every other cell holds its own "row.column" text, so a
// wrong mapping shows up as a wrong string. cells[0][0] stays empty.
WeaponTable SampleTable() {
  WeaponTable table;
  for (int c = 1; c < 10; ++c) table.cells[0][c] = "T" + std::to_string(c);
  for (int r = 1; r <= 32; ++r) {
    table.cells[r][0] = "mp_wpn_" + std::to_string(r);
    for (int c = 1; c < 10; ++c)
      table.cells[r][c] = std::to_string(r) + "." + std::to_string(c);
  }
  return table;
}

// Takes the 1-based table coordinates the tests use, where row 1 is the first weapon and column 1
// the first value, and turns them into the grid's 0-based item indices. processEvents lets queued
// events run before the editor is looked up. A null result is left to the caller's QVERIFY.
QLineEdit* OpenEditor(TableEditor& grid, int row, int column) {
  grid.setCurrentCell(row - 1, column - 1);
  grid.editItem(grid.item(row - 1, column - 1));
  QCoreApplication::processEvents();
  return grid.viewport()->findChild<QLineEdit*>();
}

}  // namespace

class TableEditorTest : public QObject {
  Q_OBJECT
 private slots:
  // The same 32-row table shows 27 rows in SoC, 31 in CS and 32 in CoP.
  void ShowsTitlesNamesAndTheRowsOfItsEdition_data() {
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("rows");
    QTest::newRow("SoC") << static_cast<int>(Edition::kSoC) << 27;
    QTest::newRow("CS") << static_cast<int>(Edition::kCS) << 31;
    QTest::newRow("CoP") << static_cast<int>(Edition::kCoP) << 32;
  }
  void ShowsTitlesNamesAndTheRowsOfItsEdition() {
    QFETCH(int, edition);
    QFETCH(int, rows);
    TableEditor grid(static_cast<Edition>(edition));
    grid.Load(SampleTable());
    QCOMPARE(grid.rowCount(), rows);
    // CellText reads in table coordinates, so (0, 0) is the empty corner and (0, 9) is the ninth
    // title.
    QCOMPARE(grid.CellText(0, 0), QString());
    QCOMPARE(grid.CellText(0, 9), QString("T9"));
    QCOMPARE(grid.CellText(rows, 0), QString("mp_wpn_%1").arg(rows));
    QCOMPARE(grid.CellText(3, 4), QString("3.4"));
  }

  void KeepsTheSlotsItDoesNotShow() {
    TableEditor grid(Edition::kSoC);
    grid.Load(SampleTable());
    // Item (0, 0) is table cell [1][1]. Table() must also return rows 28 to 32 and the title row
    // as loaded, although SoC does not show them.
    grid.item(0, 0)->setText("9.9");
    const WeaponTable edited = grid.Table();
    QCOMPARE(edited.cells[1][1], std::string("9.9"));
    QCOMPARE(edited.cells[28][0], std::string("mp_wpn_28"));
    QCOMPARE(edited.cells[32][9], std::string("32.9"));
    QCOMPARE(edited.cells[0][1], std::string("T1"));
  }

  void PaintsTheThreeAmmunitionSlots_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("colour");
    // Columns are 1-based table columns; the test reads item column - 1.
    QTest::newRow("first slot") << 2 << QColor(131, 202, 255);
    QTest::newRow("second slot") << 4 << QColor(255, 202, 131);
    QTest::newRow("third slot") << 9 << QColor(172, 204, 0);
  }
  void PaintsTheThreeAmmunitionSlots() {
    QFETCH(int, column);
    QFETCH(QColor, colour);
    TableEditor grid(Edition::kCS);
    grid.Load(SampleTable());
    QCOMPARE(grid.item(4, column - 1)->background().color(), colour);
  }

  void FiltersTypedKeys_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The filter turns a comma into a point. It keeps digits, points, ";" and spaces, so that a
    // pair of limits can be typed, and drops everything else.
    QTest::newRow("comma becomes a point") << "0,55"
                                           << "0.55";
    QTest::newRow("letters are dropped") << "1a2b"
                                         << "12";
    QTest::newRow("pair of limits") << "0.5; 0.55"
                                    << "0.5; 0.55";
    QTest::newRow("other signs are dropped") << "-1+2=3"
                                             << "123";
  }
  void FiltersTypedKeys() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TableEditor grid(Edition::kCoP);
    grid.Load(SampleTable());
    grid.show();
    QLineEdit* editor = OpenEditor(grid, 2, 2);
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), shown);
  }

  void EditingMarksTheTableChanged() {
    TableEditor grid(Edition::kCoP);
    grid.Load(SampleTable());
    grid.show();
    QSignalSpy edited(&grid, &TableEditor::edited);
    QLineEdit* editor = OpenEditor(grid, 5, 3);
    QVERIFY(editor);
    QTest::keyClicks(editor, "7");
    // A single typed key must emit edited at least once; more emissions are allowed.
    QVERIFY(edited.count() >= 1);
  }

  void EnterKeepsTheTextAndMoves_data() {
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("next_row");
    QTest::addColumn<int>("next_column");
    const int soc = static_cast<int>(Edition::kSoC);
    // Enter moves down a column. Past the edition's last row (27 for SoC, 32 for CoP) it goes to
    // row 1 of the next column, and past the last cell it goes to (1, 1).
    QTest::newRow("one row down") << soc << 3 << 2 << 4 << 2;
    QTest::newRow("last row to next column") << soc << 27 << 2 << 1 << 3;
    QTest::newRow("last cell to the first") << soc << 27 << 9 << 1 << 1;
    QTest::newRow("last cell of CoP")
        << static_cast<int>(Edition::kCoP) << 32 << 9 << 1 << 1;
  }
  void EnterKeepsTheTextAndMoves() {
    QFETCH(int, edition);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, next_row);
    QFETCH(int, next_column);
    TableEditor grid(static_cast<Edition>(edition));
    grid.Load(SampleTable());
    grid.show();
    QLineEdit* editor = OpenEditor(grid, row, column);
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, "4,5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The filter turns "4,5" into "4.5", and Enter commits it before moving.
    QCOMPARE(grid.CellText(row, column), QString("4.5"));
    QCOMPARE(grid.currentRow() + 1, next_row);
    QCOMPARE(grid.currentColumn() + 1, next_column);
  }

  void EnterWithoutEditorMovesToo() {
    TableEditor grid(Edition::kCS);
    grid.Load(SampleTable());
    grid.show();
    grid.setFocus();
    // CS has 31 rows, so Enter wraps from its last row to row 1 of column 2, even with no editor
    // open.
    grid.setCurrentCell(30, 0);  // row 31, column 1: the last row
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(grid.currentRow() + 1, 1);
    QCOMPARE(grid.currentColumn() + 1, 2);
  }

  void FitsColumnsToTheirTextPlusFour() {
    TableEditor grid(Edition::kCoP);
    WeaponTable table = SampleTable();
    // A 30-character text needs a wider column 5 (grid column 4) than any other text in it.
    table.cells[7][5] = "123456789012345678901234567890";
    grid.Load(table);
    grid.FitColumns();
    const int text = grid.fontMetrics().horizontalAdvance(
        QString::fromStdString(table.cells[7][5]));
    // The fitted width is at least the text's advance in the grid's own font plus four pixels.
    QVERIFY(grid.columnWidth(4) >= text + 4);
  }
};

QTEST_MAIN(TableEditorTest)
#include "table_editor_test.moc"
