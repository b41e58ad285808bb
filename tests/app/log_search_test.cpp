// Find in the log buffer: directions, options, block edges, line ends.
#include <QtTest>

#include <atomic>

#include "app/log_search.h"
#include "log_text_fixture.h"

using vigilog::app::FindInLogText;
using vigilog::app::LogSearchOptions;
using vigilog::app::testing::MakeLogText;

// Each slot runs on a fresh LogText built by MakeLogText, with lines joined by CR LF; the row
// tests pass byte offsets into that UTF-8 buffer and expect byte offsets back.
class LogSearchTest : public QObject {
  Q_OBJECT
 private slots:
  void Finds_data();
  void Finds();
  void MatchStraddlingABlockEdgeIsFound();
  void StopFlagEndsTheSearch();
};

void LogSearchTest::Finds_data() {
  QTest::addColumn<QString>("needle");
  QTest::addColumn<bool>("match_case");
  QTest::addColumn<bool>("whole_word");
  QTest::addColumn<bool>("forward");
  QTest::addColumn<qint64>("from");
  QTest::addColumn<qint64>("begin");  // -1: not found

  // Byte offsets: "raven" 19, "Чат" 25, "привет" 33, "Ravenous" 47, "ПРИВЕТ" 56.
  QTest::newRow("down from start") << "Raven" << true << false << true << 0LL << 0LL;
  // Searching down from 5 passes the match at 0, which starts before 5. Because case is kept, it
  // also passes "raven" at 19, so the next hit is "Ravenous" at 47.
  QTest::newRow("down after first") << "Raven" << true << false << true << 5LL << 47LL;
  QTest::newRow("ignore case down") << "raven" << false << false << true << 1LL << 19LL;
  // From 1, the only case-exact hit is inside "Ravenous", which is no whole word, so nothing is
  // found.
  QTest::newRow("whole word skips Ravenous") << "Raven" << true << true << true << 1LL << -1LL;
  QTest::newRow("up from end") << "Raven" << true << false << false << 200LL << 47LL;
  // Upward from 47, the match starting at 47 is not returned. The next one up with matching case
  // is at 0.
  QTest::newRow("up before second") << "Raven" << true << false << false << 47LL << 0LL;
  // "Raven" at 0 starts before 4 but ends at 5, past the start point. Upward, a match must end at
  // or before `from`.
  QTest::newRow("up none before") << "Raven" << true << false << false << 4LL << -1LL;
  QTest::newRow("cyrillic ignore case") << "привет" << false << false << true << 0LL << 33LL;
  QTest::newRow("cyrillic case kept") << "ПРИВЕТ" << true << false << true << 0LL << 56LL;
  QTest::newRow("cyrillic whole word") << "привет" << false << true << false << 200LL << 56LL;
  QTest::newRow("no match across line end") << "Wolfraven" << false << false << true << 0LL << -1LL;
  QTest::newRow("punctuation is literal") << "Чат: п" << true << false << true << 0LL << 25LL;
  QTest::newRow("not found") << "Bandit" << false << false << true << 0LL << -1LL;
}

void LogSearchTest::Finds() {
  QFETCH(QString, needle);
  QFETCH(bool, match_case);
  QFETCH(bool, whole_word);
  QFETCH(bool, forward);
  QFETCH(qint64, from);
  QFETCH(qint64, begin);
  auto text = MakeLogText({"Raven killed Wolf", "raven Чат: привет", "Ravenous ПРИВЕТ"});
  QCOMPARE(text->utf8.find("raven"), 19u);
  QCOMPARE(text->utf8.find("привет"), 33u);
  QCOMPARE(text->utf8.find("Ravenous"), 47u);
  QCOMPARE(text->utf8.find("ПРИВЕТ"), 56u);
  QCOMPARE(text->utf8.find("Чат"), 25u);
  std::atomic<bool> stop{false};
  LogSearchOptions options{match_case, whole_word, forward};
  // toStdString gives UTF-8, so the needle's size is counted in bytes like the offsets.
  const std::string n = needle.toStdString();
  auto m = FindInLogText(*text, n, options, static_cast<std::uint64_t>(from), stop);
  if (begin < 0) {
    QVERIFY(!m.has_value());
  } else {
    QVERIFY(m.has_value());
    QCOMPARE(static_cast<qint64>(m->begin), begin);
    // The match span must have the needle's byte length. That holds here because each folded
    // letter has the same UTF-8 size in both cases.
    QCOMPARE(text->utf8.substr(m->begin, m->end - m->begin).size(), n.size());
  }
}

void LogSearchTest::MatchStraddlingABlockEdgeIsFound() {
  // One long line so that the match sits across the 8 MiB block edge.
  std::string line(8u << 20, 'x');
  // The replace runs 3 bytes past the string's end, so the count is clipped and the line grows by
  // 3. "nee" then lies before the 8 MiB offset and "dle" after it.
  line.replace((8u << 20) - 3, 6, "needle");
  auto text = MakeLogText({line, "tail"});
  std::atomic<bool> stop{false};
  // The upper-case needle with case ignored searches down from the start.
  auto down = FindInLogText(*text, "NEEDLE", {false, false, true}, 0, stop);
  QVERIFY(down.has_value());
  QCOMPARE(down->begin, static_cast<std::uint64_t>((8u << 20) - 3));
  // Upward from the very end with case kept must find the same straddling match.
  auto up = FindInLogText(*text, "needle", {true, false, false}, text->utf8.size(), stop);
  QVERIFY(up.has_value());
  QCOMPARE(up->begin, down->begin);
  // From far beyond, up through more than one block.
  std::string big(20u << 20, 'y');
  big.replace(100, 6, "needle");
  auto text2 = MakeLogText({big});
  // Upward from the end of 20 MiB the search spans several blocks. The one hit at 100 is wrapped
  // in 'y' on both sides, so whole word rejects it.
  auto far_up = FindInLogText(*text2, "needle", {true, true, false}, text2->utf8.size(), stop);
  QVERIFY(!far_up.has_value());  // whole word: "yneedley" is no word of its own
  auto far_up2 = FindInLogText(*text2, "needle", {true, false, false}, text2->utf8.size(), stop);
  QVERIFY(far_up2.has_value());
  QCOMPARE(far_up2->begin, 100u);
}

void LogSearchTest::StopFlagEndsTheSearch() {
  auto text = MakeLogText({"abc", "needle"});
  // The stop flag is already set when the search begins, so it yields nothing although the needle
  // is present; the options are default-constructed.
  std::atomic<bool> stop{true};
  QVERIFY(!FindInLogText(*text, "needle", {}, 0, stop).has_value());
}

QTEST_MAIN(LogSearchTest)
#include "log_search_test.moc"
