// The half of the playback strip that turns the plan block's records into the
// step display's events.
#include <QString>
#include <algorithm>
#include <map>

#include "core/FunctionBlockManager.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "movement/MoveToothFB.h"

namespace {

constexpr int kStaysToTheEnd = 9999;  // uninstall stage of an attachment kept on

// Place of a tooth in the table's order: 18..11, 21..28, then 48..41, 31..38.
int DisplayPosition(int fdi) {
  // The tens digit picks the quadrant and the units digit the place, so the results run without a
  // gap: 18 gives 0, 11 gives 7, 21 gives 8, 28 gives 15, 48 gives 16, 41 gives 23, 31 gives 24
  // and 38 gives 31.
  const int quadrant = fdi / 10;
  const int place = fdi % 10;
  switch (quadrant) {
    case 1:
      return 8 - place;
    case 2:
      return 7 + place;
    case 4:
      return 24 - place;
    case 3:
      return 23 + place;
    default:
      // Numbers outside the four quadrants sort behind the whole table, whose last position is 31:
      // 55 becomes 155.
      return 100 + fdi;
  }
}

}  // namespace

// Counts rather than repeats: two attachments put on tooth 13 at step 4 become one Paste entry
// with a count of 2. The type is part of the match, so a Paste and a Remove of the same tooth and
// step stay apart until the exchanges are worked out.
void TreatmentPlayWidget::MergeAttachmentInfo(QVector<StepDisplayAttachmentInfo>& attachmentInfoList, int step, int fdi,
                                              StepDisplayAttachmentType type) {
  bool found = false;
  for (StepDisplayAttachmentInfo& entry : attachmentInfoList) {
    if (entry.fdi == fdi && entry.step == step && entry.type == type) {
      ++entry.count;
      found = true;
    }
  }
  // The braces fill the struct by position: tooth, step, type, count. Tooth and step are both
  // plain numbers, so swapping them would still compile.
  if (!found) attachmentInfoList.append({fdi, step, type, 1});
}

// Each item yields a Paste and a Remove, and a tooth that has both at one step gets an Exchange
// instead. With tooth 13 carrying one attachment from step 1 to 6 and another from 6 to 12, the
// merged list is Paste 1, Remove 6, Paste 6, Remove 12, and the result is Paste 1, Remove 12,
// Exchange 6.
QVector<StepDisplayAttachmentInfo> TreatmentPlayWidget::GetStepDisplayAttachmentInfoList(
    AttachmentInfoForUI attachmentInfo) {
  QVector<StepDisplayAttachmentInfo> merged;
  for (const AttachmentEntryForUI& item : attachmentInfo.items) {
    MergeAttachmentInfo(merged, item.installStep, item.toothFDI, Paste);
    MergeAttachmentInfo(merged, item.uninstallStep, item.toothFDI, Remove);
  }
  // Pairing needs the merged list: it holds at most one Paste and one Remove per tooth and step,
  // so no exchange can come out twice.
  const QVector<StepDisplayAttachmentInfo> exchanges = GetExchangeAttachmentInfoList(
      GetAttachmentInfoListByType(merged, Paste), GetAttachmentInfoListByType(merged, Remove));
  return GetAttachmentInfoList(merged, exchanges);
}

QVector<StepDisplayAttachmentInfo> TreatmentPlayWidget::GetAttachmentInfoListByType(
    QVector<StepDisplayAttachmentInfo> attachmentInfoList, StepDisplayAttachmentType type) {
  QVector<StepDisplayAttachmentInfo> list;
  for (const StepDisplayAttachmentInfo& entry : attachmentInfoList)
    if (entry.type == type) list.append(entry);
  return list;
}

QVector<StepDisplayAttachmentInfo> TreatmentPlayWidget::GetExchangeAttachmentInfoList(
    QVector<StepDisplayAttachmentInfo> addAttachmentInfoList,
    QVector<StepDisplayAttachmentInfo> removeAttachmentInfoList) {
  QVector<StepDisplayAttachmentInfo> exchanges;
  for (const StepDisplayAttachmentInfo& paste : addAttachmentInfoList)
    for (const StepDisplayAttachmentInfo& remove : removeAttachmentInfoList)
      if (paste.fdi == remove.fdi && paste.step == remove.step)
        exchanges.append({paste.fdi, paste.step, Exchange, remove.count});
  return exchanges;
}

QVector<StepDisplayAttachmentInfo> TreatmentPlayWidget::GetAttachmentInfoList(
    QVector<StepDisplayAttachmentInfo> srcAttachmentInfoList,
    QVector<StepDisplayAttachmentInfo> exchangeAttachmentInfoList) {
  QVector<StepDisplayAttachmentInfo> list;
  for (const StepDisplayAttachmentInfo& entry : srcAttachmentInfoList) {
    // The type is left out of the comparison on purpose, so that both halves of an exchange, the
    // Paste and the Remove, drop out.
    const bool exchanged = std::any_of(exchangeAttachmentInfoList.begin(), exchangeAttachmentInfoList.end(),
                                       [&](const StepDisplayAttachmentInfo& exchange) {
                                         return exchange.fdi == entry.fdi && exchange.step == entry.step;
                                       });
    if (!exchanged) list.append(entry);
  }
  // The exchanges go behind the other entries, so the list is not sorted by step.
  list += exchangeAttachmentInfoList;
  return list;
}

// One event per record, without merging, placed at the record's second step. A value text that
// does not parse as a number becomes 0.
QVector<StepDisplayIPRInfo> TreatmentPlayWidget::GetIPRInfoList(IprInfo IprInfo) {
  QVector<StepDisplayIPRInfo> list;
  for (const StepValueEntry& item : IprInfo.items)
    list.append(
        {item.firstToothFDI, item.secondToothFDI, item.secondStep, QString::fromStdString(item.valueText).toDouble()});
  return list;
}

// Reduces the records to one event per tooth pair, keyed by the tooth that comes later in display
// order. Records of 11 and 21 over steps 3 to 5 with depth 0.1, then 5 to 8 with 0.3, then 8 to 10
// with 0.2, give one event from step 3 to 10 with depth 0.3, deepest at step 8.
QVector<StepDisplayCollisionInfo> TreatmentPlayWidget::GetCollisionInfoList(CollisionInfo collisionInfo) {
  // Each tooth follows at most one neighbour, so the later tooth names the pair.
  std::map<int, StepDisplayCollisionInfo, std::greater<int>> groups;
  for (const StepValueEntry& item : collisionInfo.items) {
    int first = item.firstToothFDI;
    int second = item.secondToothFDI;
    // Both orders of a pair must reach the same key: 21 and 11 have positions 8 and 7, so they are
    // swapped and 21 becomes the key, just as for 11 and 21.
    if (DisplayPosition(second) < DisplayPosition(first)) std::swap(first, second);
    const double depth = QString::fromStdString(item.valueText).toDouble();
    auto found = groups.find(second);
    if (found == groups.end()) {
      // The first record of a pair is its deepest so far, so its second step serves as both the
      // deepest step and the end.
      groups[second] = {first, second, item.firstStep, item.secondStep, depth, item.secondStep};
      continue;
    }
    StepDisplayCollisionInfo& group = found->second;
    // Several entries of one pair: the earliest start, the deepest entry and the latest end.
    group.startStep = std::min(group.startStep, item.firstStep);
    // With equal depths the record read first keeps its step, because only a strictly greater
    // depth replaces it.
    if (depth > group.depth) {
      group.depth = depth;
      group.deepestStep = item.secondStep;
    }
    group.endStep = std::max(group.endStep, item.secondStep);
  }
  QVector<StepDisplayCollisionInfo> list;
  // The map sorts by descending tooth number, not by display position, so the pair keyed 48 comes
  // before the one keyed 21.
  for (const auto& entry : groups) list.append(entry.second);
  return list;
}

QVector<int> TreatmentPlayWidget::GetMissingToothInfoList(TeethInfoForPullout pulloutInfo) {
  QVector<int> list;
  for (const auto& [fdi, state] : pulloutInfo)
    if (state == 4 || state == 5) list.append(fdi);  // missing, extracted
  return list;
}

// State 0 marks a tooth that cannot be moved. Teeth in states other than 0, 4 and 5 appear neither
// here nor among the missing ones.
QVector<int> TreatmentPlayWidget::GetUnmovableToothInfoList(TeethInfoForPullout pulloutInfo) {
  QVector<int> list;
  for (const auto& [fdi, state] : pulloutInfo)
    if (state == 0) list.append(fdi);
  return list;
}

// Turns the per-step moving flags of each tooth into runs of start and end step. A tooth that has
// records but does not move still gets a node, with no runs.
QVector<StepDisplayNodeInfo> TreatmentPlayWidget::GetToothMoveInfoList(TeethMoveInfo toothMoveInfo) {
  std::map<int, std::vector<ToothMoveEntry>> byTooth;
  // Grouping keeps the records of a tooth in the order they arrive. The runs below read them in
  // that order without sorting, so they must come in ascending steps.
  for (const ToothMoveEntry& item : toothMoveInfo.items) byTooth[item.toothFDI].push_back(item);
  QVector<StepDisplayNodeInfo> list;
  for (const auto& [fdi, entries] : byTooth) {
    StepDisplayNodeInfo node;
    node.fdi = fdi;
    size_t k = 0;
    // Each pass skips the resting records and then takes one moving stretch. With steps 1 to 5
    // flagged rest, move, move, rest, move, the first pass gives the run 2 to 4 and the second
    // gives 5 to 5.
    for (;;) {
      while (k < entries.size() && !entries[k].isMoving) ++k;
      if (k == entries.size()) break;
      const int start = entries[k].step;
      while (k < entries.size() && entries[k].isMoving) ++k;
      // A stretch still moving at the last record has no resting record to close it, so it ends at
      // the last step itself.
      if (k == entries.size()) {
        node.runs.append({start, entries.back().step});
        break;
      }
      // The run ends at the first resting record after the movement, not at the last moving one.
      node.runs.append({start, entries[k].step});
      ++k;
    }
    list.append(node);
  }
  return list;
}

// Collects one arch's records from the plan and tooth blocks, converts them with the methods above
// and replaces that arch's data in the shared display.
void TreatmentPlayWidget::UpdateStepDisplay(bool isUpper) {
  StepDisplayFramelessWidget* display = StepDisplayFramelessWidget::GetInstance();
  const ArchType jaw = isUpper ? kUpperArch : kLowerArch;
  TreatmentPlanFB* plan = Plan();
  const int count = plan ? plan->GetPlanStepNum(jaw) : 0;
  if (count <= 0) {
    // Without a plan or steps the arch is emptied explicitly, otherwise the display would keep the
    // events it was given before.
    display->SetTotalStep(0, isUpper);
    display->SetDisplayData(StepDisplayData(), isUpper);
    return;
  }
  // A positive count implies that the plan exists, so the calls below need no further null check.
  IprInfo ipr;
  plan->SendIprInfo(jaw, ipr);
  AttachmentInfoForUI attachments;
  plan->SendAttachmentInfo(jaw, attachments);
  TeethMoveInfo moves;
  plan->SendToothMoveInfo(jaw, moves);
  int archMoveStep = 0;
  plan->SendArchMoveStep(jaw, archMoveStep);
  TeethInfoForPullout states;
  // The block is looked up on first use and then kept; while the lookup yields null, the next
  // update tries again.
  if (!mMoveToothFB)
    mMoveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  // Without the block the states stay empty, and so do the lists of unmovable and missing teeth.
  if (mMoveToothFB) mMoveToothFB->SendToothStatusForPullout(jaw, states);
  CollisionInfo collisions;
  plan->SendCollisionValues(jaw, collisions);

  StepDisplayData data;
  data.unmovableTeeth = GetUnmovableToothInfoList(states);
  data.missingTeeth = GetMissingToothInfoList(states);
  data.attachments = GetStepDisplayAttachmentInfoList(attachments);
  data.iprs = GetIPRInfoList(ipr);
  data.archMoveSteps = {archMoveStep};
  data.toothMoves = GetToothMoveInfoList(moves);
  data.collisions = GetCollisionInfoList(collisions);
  display->SetTotalStep(count, isUpper);
  display->SetDisplayData(data, isUpper);
}
