#include "movement/MoveToothRedoUndoObject.h"

MoveToothRedoUndoObject::~MoveToothRedoUndoObject() = default;
void MoveToothRedoUndoObject::PushMovementInfoToStack() {}
void MoveToothRedoUndoObject::PopMovementInfoFromUndoStack() {}
void MoveToothRedoUndoObject::PopMovementInfoFromRedoStack() {}
void MoveToothRedoUndoObject::ClearStacks() {}
