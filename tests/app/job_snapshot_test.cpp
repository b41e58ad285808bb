// The stores' copy the background jobs of a load share: made at once for a
// small log, a slice per turn of the event loop for a big one, and the jobs
// started with the same views either way.
#include <QtTest>

#include <string>
#include <vector>

#include "app/job_snapshot.h"

namespace vigilog::app {
namespace {

class JobSnapshotTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    storage_.clear();
    for (int i = 0; i < 7; ++i) storage_.push_back("line " + std::to_string(i));
    state_ = AppState{};
    state_.generation = 1;
    state_.log.kill_lines.assign(storage_.begin(), storage_.begin() + 5);
    state_.log.session_lines.assign(storage_.begin() + 5, storage_.begin() + 6);
    state_.log.special_kill_lines.assign(storage_.begin() + 6, storage_.end());
    state_.log.kill_format = 3;
    state_.log.game_build = 3502;
  }

  void SmallStoresAreCopiedAtOnceAndShared() {
    std::shared_ptr<const ParsedLog> got;
    QObject context;
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog> s) { got = std::move(s); });
    QVERIFY(got);
    ExpectSameViews(*got);
    // Another job of the same load gets the same copy.
    QCOMPARE(JobSnapshot(state_).get(), got.get());
    // Stores that grew (a followed log) get a copy of their own.
    state_.log.kill_lines.push_back(storage_[0]);
    QVERIFY(JobSnapshot(state_).get() != got.get());
    QCOMPARE(JobSnapshot(state_)->kill_lines.size(), std::size_t{6});
  }

  void BigStoresAreCopiedASliceAtATime() {
    state_.job_snapshot_slice = 2;
    std::vector<std::shared_ptr<const ParsedLog>> got;
    QObject context;
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog> s) { got.push_back(s); });
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog> s) { got.push_back(s); });
    QVERIFY(got.empty());  // not at once
    // A line the follower appends meanwhile is not in this load's copy.
    state_.log.kill_lines.push_back(storage_[0]);
    QTRY_COMPARE(got.size(), std::size_t{2});
    QCOMPARE(got[0].get(), got[1].get());
    state_.log.kill_lines.pop_back();
    ExpectSameViews(*got[0]);
  }

  void AWaitingStartRunsAtOnceWhenAsked() {
    state_.job_snapshot_slice = 2;
    std::shared_ptr<const ParsedLog> got;
    QObject context;
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog> s) { got = std::move(s); });
    QVERIFY(!got);
    FinishJobSnapshot(state_);
    QVERIFY(got);
    ExpectSameViews(*got);
  }

  void StartsOfAnEarlierLoadOrAGoneContextAreDropped() {
    state_.job_snapshot_slice = 2;
    int gone = 0, live = 0;
    {
      QObject context;  // a page that went before the copy was whole
      WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog>) { ++gone; });
    }
    QObject context;
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog>) { ++live; });
    QTRY_COMPARE(live, 1);
    QCOMPARE(gone, 0);

    int earlier = 0, later = 0;
    state_.log.kill_lines.push_back(storage_[1]);  // stores not copied yet
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog>) { ++earlier; });
    ++state_.generation;  // another log was loaded
    std::shared_ptr<const ParsedLog> got;
    WithJobSnapshot(state_, &context, [&](std::shared_ptr<const ParsedLog> s) {
      ++later;
      got = std::move(s);
    });
    QTRY_COMPARE(later, 1);
    QTest::qWait(20);
    QCOMPARE(earlier, 0);
    ExpectSameViews(*got);
  }

 private:
  void ExpectSameViews(const ParsedLog& s) {
    QVERIFY(s.kill_lines == state_.log.kill_lines);
    QVERIFY(s.session_lines == state_.log.session_lines);
    QVERIFY(s.special_kill_lines == state_.log.special_kill_lines);
    QCOMPARE(s.kill_format, 3);
    QCOMPARE(s.game_build, 3502);
  }

  std::vector<std::string> storage_;
  AppState state_;
};

}  // namespace
}  // namespace vigilog::app

QTEST_MAIN(vigilog::app::JobSnapshotTest)
#include "job_snapshot_test.moc"
