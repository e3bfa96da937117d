// The step display's lists as the playback strip builds them from the plan
// block's records.
#include <gtest/gtest.h>

#include <vector>

#include "design/TreatmentPlayWidget.h"

namespace {

// Flattens one list entry into plain ints, so that whole lists can be compared with == and a wrong
// order fails just as a wrong value does.
struct Event {
  int fdi, step, type, count;
  bool operator==(const Event& o) const { return fdi == o.fdi && step == o.step && type == o.type && count == o.count; }
};

std::vector<Event> Events(const QVector<StepDisplayAttachmentInfo>& list) {
  std::vector<Event> events;
  for (const StepDisplayAttachmentInfo& e : list) events.push_back({e.fdi, e.step, int(e.type), e.count});
  return events;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Event;
// with it a failed comparison prints {11,3,0,1}-style tuples instead of raw bytes.
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.fdi << "," << e.step << "," << e.type << "," << e.count << "}";
}

TEST(StepDisplayFeedTest, AttachmentRecordsBecomeMergedPasteRemoveAndExchangeEvents) {
  struct Row {
    const char* name;
    std::vector<AttachmentEntryForUI> items;
    std::vector<Event> events;
  };
  // Each item gives a paste at its second number and a removal at its third. Equal events of one
  // tooth merge into a count. Where a removal and a paste of one tooth meet at a stage, both give
  // way to one Exchange, listed after that tooth's other events: 0-5 and 5-12 leave Paste 0,
  // Remove 12, Exchange 5. Two removals against one paste count as 2, not 3.
  const Row rows[] = {
      {"one attachment", {{11, 3, 9, "a"}}, {{11, 3, Paste, 1}, {11, 9, Remove, 1}}},
      {"two identical", {{11, 3, 9, "a"}, {11, 3, 9, "b"}}, {{11, 3, Paste, 2}, {11, 9, Remove, 2}}},
      {"removed and pasted at 5",
       {{11, 0, 5, "a"}, {11, 5, 12, "b"}},
       {{11, 0, Paste, 1}, {11, 12, Remove, 1}, {11, 5, Exchange, 1}}},
      {"two removed, one pasted at 5",
       {{11, 0, 5, "a"}, {11, 1, 5, "b"}, {11, 5, 12, "c"}},
       {{11, 0, Paste, 1}, {11, 1, Paste, 1}, {11, 12, Remove, 1}, {11, 5, Exchange, 2}}},
      {"kept to the end", {{21, 2, 9999, "a"}}, {{21, 2, Paste, 1}, {21, 9999, Remove, 1}}},
      {"other teeth at the same stage stay apart",
       {{11, 0, 5, "a"}, {12, 5, 8, "b"}},
       {{11, 0, Paste, 1}, {11, 5, Remove, 1}, {12, 5, Paste, 1}, {12, 8, Remove, 1}}},
  };
  for (const Row& row : rows) {
    AttachmentInfoForUI info;
    info.items = row.items;
    EXPECT_EQ(Events(TreatmentPlayWidget::GetStepDisplayAttachmentInfoList(info)), row.events) << row.name;
  }
}

TEST(StepDisplayFeedTest, MovedFlagsBecomeRunsFromTheFirstMovingToTheFirstStillStage) {
  struct Row {
    const char* name;
    std::vector<bool> moving;  // per stage from 0
    std::vector<std::pair<int, int>> runs;
  };
  // A run ends at the first still stage, or at the last stage when the tooth moves to the end.
  // Moving in 0-4 therefore gives {0, 5}, while 7-10 stops at 10 because there is no stage 11.
  const Row rows[] = {
      {"0-4 and 7-10", {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1}, {{0, 5}, {7, 10}}},
      {"never", {0, 0, 0, 0}, {}},
      {"always", {1, 1, 1}, {{0, 2}}},
      {"one stage in the middle", {0, 1, 0, 0}, {{1, 2}}},
  };
  for (const Row& row : rows) {
    TeethMoveInfo info;
    for (size_t s = 0; s < row.moving.size(); ++s) {
      // Tooth 21 goes in before 11 at every stage, so the order checked below cannot come from the
      // input order.
      info.items.push_back({21, int(s), bool(row.moving[s])});
      info.items.push_back({11, int(s), false});  // a still neighbour, listed first by number
    }
    const QVector<StepDisplayNodeInfo> nodes = TreatmentPlayWidget::GetToothMoveInfoList(info);
    // Both teeth get a node, even one that never moves; the assertion also guards the indexing
    // that follows.
    ASSERT_EQ(nodes.size(), 2) << row.name;
    EXPECT_EQ(nodes[0].fdi, 11);
    EXPECT_TRUE(nodes[0].runs.isEmpty()) << row.name;
    EXPECT_EQ(nodes[1].fdi, 21);
    std::vector<std::pair<int, int>> runs;
    for (const StepDisplayNodeInfo::Run& run : nodes[1].runs) runs.emplace_back(run.startStep, run.endStep);
    EXPECT_EQ(runs, row.runs) << row.name;
  }
}

TEST(StepDisplayFeedTest, StateCodesGiveTheMissingAndTheUnmovableTeeth) {
  // Codes 4 and 5 count as missing and 6 does not, which is why 18 is absent from the result; only
  // code 0 makes a tooth unmovable. The results are expected in ascending tooth order.
  const TeethInfoForPullout states = {{18, 6}, {17, 5}, {16, 4}, {15, 3}, {14, 2}, {13, 1}, {12, 0}, {21, 4}};
  EXPECT_EQ(TreatmentPlayWidget::GetMissingToothInfoList(states), (QVector<int>{16, 17, 21}));
  EXPECT_EQ(TreatmentPlayWidget::GetUnmovableToothInfoList(states), (QVector<int>{12}));
  const TeethInfoForPullout movable = {{11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}};
  EXPECT_TRUE(TreatmentPlayWidget::GetUnmovableToothInfoList(movable).isEmpty());
}

TEST(StepDisplayFeedTest, IprAndCollisionTextsAreReadAsNumbersInTableOrder) {
  IprInfo ipr;
  ipr.items.push_back({-1, 4, 11, 21, "0.3", 0.3});
  const QVector<StepDisplayIPRInfo> iprs = TreatmentPlayWidget::GetIPRInfoList(ipr);
  ASSERT_EQ(iprs.size(), 1);
  EXPECT_EQ(iprs[0].firstFdi, 11);
  EXPECT_EQ(iprs[0].secondFdi, 21);
  EXPECT_EQ(iprs[0].step, 4);
  EXPECT_DOUBLE_EQ(iprs[0].value, 0.3);

  CollisionInfo collisions;
  // Text and number differ on purpose: the expected depth is 0.2, so it is read from the text and
  // not from 0.24.
  collisions.items.push_back({3, 9, 11, 12, "0.2", 0.24});  // 12 comes first in the table
  collisions.items.push_back({2, 7, 21, 22, "0.4", 0.41});  // one pair, two entries
  // The same pair with its teeth swapped must join the entry above. The merged record starts at 2,
  // from the first entry, and takes depth 0.6 and stage 10 from this deeper one.
  collisions.items.push_back({4, 10, 22, 21, "0.6", 0.63});
  const QVector<StepDisplayCollisionInfo> list = TreatmentPlayWidget::GetCollisionInfoList(collisions);
  ASSERT_EQ(list.size(), 2);
  // Keyed by the later tooth, descending: 22 before 11.
  EXPECT_EQ(list[0].firstFdi, 21);
  EXPECT_EQ(list[0].secondFdi, 22);
  EXPECT_DOUBLE_EQ(list[0].depth, 0.6);
  EXPECT_EQ(list[0].deepestStep, 10);
  EXPECT_EQ(list[0].endStep, 10);
  EXPECT_EQ(list[0].startStep, 2);
  EXPECT_EQ(list[1].firstFdi, 12);
  EXPECT_EQ(list[1].secondFdi, 11);
  EXPECT_EQ(list[1].startStep, 3);
  EXPECT_EQ(list[1].deepestStep, 9);
  EXPECT_EQ(list[1].endStep, 9);
  EXPECT_DOUBLE_EQ(list[1].depth, 0.2);
}

}  // namespace
