// The trimming step's undo history of whole-jaw snapshots.
#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "prepare/RepairArchModelRedoUndoItem.h"
#include "prepare/RepairModelFB.h"

vtkPolyData* RepairModelFB::GetCurrentSnapshotMesh(int jaw) const {
  if (m_redoStack.empty() || !IsValidJaw(jaw)) return nullptr;
  // The front of m_redoStack is the current state, the entries behind it are the undone ones. The
  // map is a copy, but the item holds the mesh, so the returned pointer lasts as long as the item.
  const auto meshes = m_redoStack.front()->GetArchPolyDatas();
  auto it = meshes.find(jaw);
  return it == meshes.end() ? nullptr : it->second.Get();
}

// A jaw whose mesh has not changed since it last matched the current entry
// shares that entry's mesh; the others are copied.
void RepairModelFB::PushModelInfoToStack() {
  if (!m_molvraData) return;
  std::map<int, vtkSmartPointer<vtkPolyData>> meshes;
  const auto current =
      m_redoStack.empty() ? std::map<int, vtkSmartPointer<vtkPolyData>>() : m_redoStack.front()->GetArchPolyDatas();
  for (int jaw : {kUpperArch, kLowerArch}) {
    vtkPolyData* mesh = MeshOf(jaw);
    auto it = current.find(jaw);
    if (mesh && it != current.end() && mesh->GetMTime() == m_snapshotTime[Jaw(jaw)]) {
      meshes[jaw] = it->second;
      continue;
    }
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    if (mesh) copy->DeepCopy(mesh);
    copy->Modified();
    meshes[jaw] = copy;
    // Remembers which state of the jaw this copy shows; an unchanged time lets the next push share
    // it.
    m_snapshotTime[Jaw(jaw)] = mesh ? mesh->GetMTime() : 0;
  }
  auto* item = new RepairArchModelRedoUndoItem(std::move(meshes));
  // The current entry moves to the undo side and the undone ones are deleted: from C, D a push of
  // N leaves C as the latest undo and N alone here.
  if (!m_redoStack.empty()) {
    m_undoStack.push_back(m_redoStack.front());
    m_redoStack.pop_front();
    for (RepairArchModelRedoUndoItem* stale : m_redoStack) delete stale;
    m_redoStack.clear();
  }
  m_redoStack.push_back(item);
}

void RepairModelFB::RestoreSnapshot(const RepairArchModelRedoUndoItem& item) {
  for (const auto& [jaw, mesh] : item.GetArchPolyDatas()) {
    ArchObject* arch = ArchOf(jaw);
    if (!arch) continue;
    arch->SetArchPolyData(mesh);
    arch->GetArchPolyData()->Modified();
    // Read after Modified(), so the restored jaw counts as matching the entry and the next push
    // shares its mesh.
    m_snapshotTime[Jaw(jaw)] = arch->GetArchPolyData()->GetMTime();
  }
}

// A removal selection names cells and points of the mesh it was made on: it
// goes with that mesh.
void RepairModelFB::PopModelInfoFromUndoStack() {
  if (m_undoStack.empty()) return;
  DropRemovalSelection();
  RepairArchModelRedoUndoItem* previous = m_undoStack.back();
  RestoreSnapshot(*previous);
  m_undoStack.pop_back();
  // Goes to the front and becomes the current entry; the one it displaces is now the next redo.
  m_redoStack.push_front(previous);
  Render();
}

void RepairModelFB::PopModelInfoFromRedoStack() {
  // The front is the current state, so a redo needs a second entry.
  if (m_redoStack.size() < 2) return;
  DropRemovalSelection();
  m_undoStack.push_back(m_redoStack.front());
  m_redoStack.pop_front();
  RestoreSnapshot(*m_redoStack.front());
  Render();
}

void RepairModelFB::ResetModelInfoToStack() {
  // The stacks own their items, and an item sits in just one of them, so each is deleted once.
  for (RepairArchModelRedoUndoItem* item : m_undoStack) delete item;
  m_undoStack.clear();
  for (RepairArchModelRedoUndoItem* item : m_redoStack) delete item;
  m_redoStack.clear();
}
