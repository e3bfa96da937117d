/*
 * Undo and redo work by moving owned snapshots between two lists and writing the front one of the
 * current list back to the teeth. After pushes A and B the history is [A] and the current list
 * [B]; undo makes them [] and [A, B], and redo restores [A] and [B]. A snapshot sits in one list
 * at a time, so each is deleted once. The starting pose has to be pushed before the first move, or
 * undo has nothing to return to.
 */
#include "movement/MoveToothRedoUndoObject.h"

#include <QtGlobal>
#include <string>

#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"

namespace {

// Never reset: the numbers of one process keep growing across cases.
int g_movementSequence = 0;

// The tooth's frame transform when the tooth and its actor exist.
vtkTransform* FrameTransform(MouthObject* mouth, ToothID id) {
  ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
  if (!tooth || !tooth->GetToothActor()) return nullptr;
  return tooth->GetCoordinateSystem()->GetTransform();
}

}  // namespace

MoveToothRedoUndoItem::MoveToothRedoUndoItem(MouthObject* mouth) {
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    auto pose = vtkSmartPointer<vtkTransform>::New();
    if (vtkTransform* frame = FrameTransform(mouth, id)) {
      frame->Update();
      pose->Identity();
      pose->Concatenate(frame->GetMatrix());  // a copy of the matrix, not a live link
    }
    pose->Update();
    m_poses[id] = pose;
  }
}

MoveToothRedoUndoItem::~MoveToothRedoUndoItem() = default;

// A virtual call in a destructor runs this class's own ClearStacks, even for a derived object.
MoveToothRedoUndoObject::~MoveToothRedoUndoObject() { ClearStacks(); }

int MoveToothRedoUndoObject::GetNextSequenceNumber() { return g_movementSequence; }

void MoveToothRedoUndoObject::PushMovementInfoToStack() {
  auto* item = new MoveToothRedoUndoItem(m_mouth);
  // Stamped before the counter grows: the first push of the process gets 0, and
  // GetNextSequenceNumber then returns 1.
  item->SetSequenceNumber(g_movementSequence);
  // With [B, C, D] as the current list, a push of E moves B to the history, deletes C and D and
  // leaves [E].
  if (!m_current.empty()) {
    m_history.push_back(m_current.front());
    m_current.pop_front();
    for (MoveToothRedoUndoItem* lost : m_current) delete lost;
    m_current.clear();
  }
  m_current.push_back(item);
  ++g_movementSequence;
}

void MoveToothRedoUndoObject::Apply(MoveToothRedoUndoItem* item) const {
  const auto poses = item->GetToothPoses();
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    // A tooth that has no object or actor now is passed over; the others still get their stored
    // pose.
    if (!FrameTransform(m_mouth, id)) continue;
    auto found = poses.find(id);
    if (found == poses.end()) continue;
    found->second->Update();
    m_mouth->GetToothObject(id)->GetCoordinateSystem()->SetMatrix(found->second->GetMatrix());
  }
}

void MoveToothRedoUndoObject::PopMovementInfoFromUndoStack() {
  if (m_history.empty()) return;
  MoveToothRedoUndoItem* item = m_history.back();
  Apply(item);
  m_history.pop_back();
  m_current.push_front(item);
  LogStacks("MoveToothRedoUndoObject::PopMovementInfoFromUndoStack", "PopMovementInfoFromUndoStack undo");
}

void MoveToothRedoUndoObject::PopMovementInfoFromRedoStack() {
  // The front entry is the state already shown, so a redo needs a second one behind it.
  if (m_current.size() < 2) return;
  m_history.push_back(m_current.front());
  m_current.pop_front();
  Apply(m_current.front());
  LogStacks("MoveToothRedoUndoObject::PopMovementInfoFromRedoStack", "PopMovementInfoFromRedoStack undo");
}

void MoveToothRedoUndoObject::ClearStacks() {
  while (!m_history.empty()) {
    delete m_history.back();
    m_history.pop_back();
  }
  while (!m_current.empty()) {
    delete m_current.back();
    m_current.pop_back();
  }
}

// One information line per stack entry; "/n" is written as the two
// characters, as the logs of earlier versions have it.
void MoveToothRedoUndoObject::LogStacks(const char* method, const char* title) const {
  auto line = [method](const std::string& text) { qInfo("MSG#%s#%s", method, text.c_str()); };
  line(title);
  line(std::to_string(m_history.size()));
  for (const MoveToothRedoUndoItem* item : m_history) line(std::to_string(item->GetSequenceNumber()) + "/n");
  line("redo");
  line(std::to_string(m_current.size()));
  for (const MoveToothRedoUndoItem* item : m_current) line(std::to_string(item->GetSequenceNumber()) + "/n");
}
