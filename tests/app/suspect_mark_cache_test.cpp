// The player lists' mark counts: the scan's counts stand in for its marks
// until the store holds them, then the store's own marks are counted on.
#include <QtTest>

#include <string>
#include <vector>

#include "app/suspect_mark_cache.h"

namespace vigilog::app {
namespace {

using Entry = SuspectMarkCounts::Entry;

// The counts of `marks` for `nick` as a walk over the whole list gives them.
void ExpectSameAsWalk(const SuspectMarkCounts& counts, const MarkList& marks,
                      const std::string& nick) {
  const SuspectMarkCounts walk(marks);
  const Entry* want = walk.Find(nick);
  const Entry* got = counts.Find(nick);
  QCOMPARE(got != nullptr, want != nullptr);
  if (!want) return;
  QCOMPARE(got->hims, want->hims);
  QCOMPARE(got->last_hims, want->last_hims);
  QCOMPARE(got->last_killer, want->last_killer);
  QCOMPARE(got->last_killed, want->last_killed);
}

class SuspectMarkCacheTest : public QObject {
  Q_OBJECT
 private slots:
  void ScanCountsStandInUntilTheStoreHoldsTheMarks() {
    const MarkList found = {"killer=Raven", "hims=Wolf", "killed=Wolf", "hims=Wolf", "killer=Bob"};
    SuspectMarkCache cache;
    MarkList store;  // empty while the scan runs
    // The scan's thread counted its first three marks.
    SuspectMarkCounts first;
    for (std::size_t i = 0; i < 3; ++i) first.Add(found[i]);
    cache.Take(7, first, 3);
    const MarkList three = {"killer=Raven", "hims=Wolf", "killed=Wolf"};
    for (const std::string nick : {"Raven", "Wolf", "Bob"})
      ExpectSameAsWalk(cache.Counts(7, store), three, nick);
    // Then all five; the scan ends and the store takes them.
    SuspectMarkCounts all;
    for (std::string_view m : found) all.Add(m);
    cache.Take(7, all, found.size());
    store = found;
    for (const std::string nick : {"Raven", "Wolf", "Bob"})
      ExpectSameAsWalk(cache.Counts(7, store), store, nick);
    // Marks of a followed log come after: counted from the store.
    store.push_back("hims=Bob");
    store.push_back("killer=Wolf");
    for (const std::string nick : {"Raven", "Wolf", "Bob"})
      ExpectSameAsWalk(cache.Counts(7, store), store, nick);
    // A new load counts its own store, whatever the earlier scan sent.
    const MarkList next = {"killed=Raven"};
    for (const std::string nick : {"Raven", "Wolf", "Bob"})
      ExpectSameAsWalk(cache.Counts(8, next), next, nick);
    // A refresh that emptied the store of the same load.
    const MarkList none;
    ExpectSameAsWalk(cache.Counts(8, none), none, "Raven");
  }

  void StoreThatGotMoreThanTheScanSentIsCountedOn() {
    // The scan ended and a followed log's marks came before the lists drew.
    const MarkList found = {"killer=Raven", "hims=Wolf"};
    SuspectMarkCounts counts;
    for (std::string_view m : found) counts.Add(m);
    SuspectMarkCache cache;
    cache.Take(3, counts, found.size());
    MarkList store = found;
    store.push_back("killed=Raven");
    for (const std::string nick : {"Raven", "Wolf"}) ExpectSameAsWalk(cache.Counts(3, store), store, nick);
    // A refresh of the same load that emptied the store counts it anew.
    const MarkList none;
    QVERIFY(cache.Counts(3, none).Find("Raven") == nullptr);
  }

  void ScanThatFailedLeavesOnlyTheStoreCounted() {
    // The scan sent counts of marks the store never got (it ran out of
    // memory): the lists must not show them.
    SuspectMarkCounts counts;
    counts.Add("killer=Raven");
    SuspectMarkCache cache;
    const MarkList store = {"hims=Wolf"};  // a followed log's, judged apart
    cache.Take(4, counts, 5);
    QVERIFY(cache.Counts(4, store).Find("Raven") != nullptr);
    cache.Forget();
    QVERIFY(cache.Counts(4, store).Find("Raven") == nullptr);
    ExpectSameAsWalk(cache.Counts(4, store), store, "Wolf");
  }
};

}  // namespace
}  // namespace vigilog::app

QTEST_MAIN(vigilog::app::SuspectMarkCacheTest)
#include "suspect_mark_cache_test.moc"
