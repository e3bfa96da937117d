// What the case model holds of this folder, filled in at load.
#include "core/CaseParts.h"
#include "movement/MoveToothRedoUndoObject.h"

namespace {

[[maybe_unused]] const bool kFilled = [] {
  CaseParts::MoveHistory& history = CaseParts::Get().moveHistory;
  FillCasePartKind(history);
  history.push = [](MoveToothRedoUndoObject& object) { object.PushMovementInfoToStack(); };
  history.undo = [](MoveToothRedoUndoObject& object) { object.PopMovementInfoFromUndoStack(); };
  history.redo = [](MoveToothRedoUndoObject& object) { object.PopMovementInfoFromRedoStack(); };
  history.clear = [](MoveToothRedoUndoObject& object) { object.ClearStacks(); };
  return true;
}();

}  // namespace
