#pragma once

#include <list>
#include <map>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MouthObject;

// One snapshot of the tooth poses: a copy of every tooth's frame transform
// (ids 1-32; the identity for a tooth without an object or actor) and the
// sequence number it was pushed with.
class MOLVRALIB_API MoveToothRedoUndoItem {
 public:
  explicit MoveToothRedoUndoItem(MouthObject* mouth);
  virtual ~MoveToothRedoUndoItem();
  MoveToothRedoUndoItem(const MoveToothRedoUndoItem&) = delete;
  MoveToothRedoUndoItem& operator=(const MoveToothRedoUndoItem&) = delete;

  int GetSequenceNumber() const { return m_sequenceNumber; }
  void SetSequenceNumber(int number) { m_sequenceNumber = number; }
  // A copy of the map; the transforms are shared.
  std::map<ToothID, vtkSmartPointer<vtkTransform>> GetToothPoses() const { return m_poses; }

 private:
  std::map<ToothID, vtkSmartPointer<vtkTransform>> m_poses;
  int m_sequenceNumber = 0;
};

// The tooth movement history of one case. The history list holds the states
// before the one shown, oldest first; the current list starts with the state
// shown, followed by the states a redo can reach. Only the teeth's frame
// transforms are touched: no notification, no render.
class MOLVRALIB_API MoveToothRedoUndoObject {
 public:
  explicit MoveToothRedoUndoObject(MouthObject* mouth) : m_mouth(mouth) {}
  virtual ~MoveToothRedoUndoObject();
  MoveToothRedoUndoObject(const MoveToothRedoUndoObject&) = delete;
  MoveToothRedoUndoObject& operator=(const MoveToothRedoUndoObject&) = delete;

  // Snapshot of all teeth now; the states a redo could reach are dropped.
  virtual void PushMovementInfoToStack();
  // Undo: the state before the current one, when there is one.
  virtual void PopMovementInfoFromUndoStack();
  // Redo: the state after the current one, when there is one.
  virtual void PopMovementInfoFromRedoStack();
  virtual void ClearStacks();

  int GetHistoryCount() const { return static_cast<int>(m_history.size()); }
  int GetCurrentCount() const { return static_cast<int>(m_current.size()); }
  // The process-wide number the next push is stamped with.
  static int GetNextSequenceNumber();

 private:
  void Apply(MoveToothRedoUndoItem* item) const;
  void LogStacks(const char* method, const char* title) const;

  MouthObject* m_mouth;
  std::list<MoveToothRedoUndoItem*> m_history;
  std::list<MoveToothRedoUndoItem*> m_current;
};
