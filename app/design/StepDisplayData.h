#pragma once

#include <QVector>

// The events of one jaw's plan as the step display draws them. Tooth numbers
// are FDI numbers, stages count from 0.
enum StepDisplayAttachmentType { Paste = 0, Remove = 1, Exchange = 2 };

struct StepDisplayAttachmentInfo {
  int fdi = 0;
  int step = 0;
  StepDisplayAttachmentType type = Paste;
  int count = 1;  // attachments of this tooth, stage and type merged into the entry
};

struct StepDisplayIPRInfo {
  int firstFdi = 0;
  int secondFdi = 0;
  int step = 0;
  double value = 0.0;  // mm
};

// firstFdi comes before secondFdi in the table's column order.
struct StepDisplayCollisionInfo {
  int firstFdi = 0;
  int secondFdi = 0;
  int startStep = 0;
  int deepestStep = 0;
  double depth = 0.0;  // mm
  int endStep = 0;
};

struct StepDisplayNodeInfo {
  struct Run {
    int startStep = 0;
    int endStep = 0;
  };
  int fdi = 0;
  QVector<Run> runs;  // stages between which the tooth moves
};

struct StepDisplayData {
  QVector<int> unmovableTeeth;
  QVector<int> missingTeeth;
  QVector<StepDisplayAttachmentInfo> attachments;
  QVector<StepDisplayIPRInfo> iprs;
  QVector<int> archMoveSteps;  // bite-jump stages; 0 or less is not drawn
  QVector<StepDisplayNodeInfo> toothMoves;
  QVector<StepDisplayCollisionInfo> collisions;
};
