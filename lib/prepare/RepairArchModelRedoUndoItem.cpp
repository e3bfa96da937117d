/*
 * Builds an undo snapshot either by deep copying both jaws of a mouth or by taking over a ready
 * map of meshes.
 */
#include "prepare/RepairArchModelRedoUndoItem.h"

#include "core/ArchObject.h"
#include "core/MouthObject.h"

RepairArchModelRedoUndoItem::RepairArchModelRedoUndoItem(MouthObject* mouth) {
  for (int arch : {kUpperArch, kLowerArch}) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    // A missing mouth or jaw leaves an empty mesh, so both keys are present.
    if (ArchObject* jaw = mouth ? mouth->GetArchObject(arch) : nullptr) copy->DeepCopy(jaw->GetArchPolyData());
    copy->Modified();
    m_meshes[arch] = copy;
  }
}

RepairArchModelRedoUndoItem::RepairArchModelRedoUndoItem(std::map<int, vtkSmartPointer<vtkPolyData>> meshes)
    : m_meshes(std::move(meshes)) {}

RepairArchModelRedoUndoItem::~RepairArchModelRedoUndoItem() = default;
