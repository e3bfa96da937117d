#pragma once

#include "core/MolvraLibExport.h"

class MouthObject;

// The tooth-move undo and redo history. Only the entry points the mouth object
// forwards to exist so far; the snapshots come with tooth movement.
class MOLVRALIB_API MoveToothRedoUndoObject {
 public:
  explicit MoveToothRedoUndoObject(MouthObject* mouth) : m_mouth(mouth) {}
  virtual ~MoveToothRedoUndoObject();
  MoveToothRedoUndoObject(const MoveToothRedoUndoObject&) = delete;
  MoveToothRedoUndoObject& operator=(const MoveToothRedoUndoObject&) = delete;

  virtual void PushMovementInfoToStack();
  virtual void PopMovementInfoFromUndoStack();
  virtual void PopMovementInfoFromRedoStack();
  virtual void ClearStacks();

 private:
  MouthObject* m_mouth;
};
