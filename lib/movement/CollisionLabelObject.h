#pragma once

#include <map>

#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkSmartPointer.h>
#include <vtkVectorText.h>
#include <vtkWeakPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "movement/CollisionObject.h"

class MolvraData;
class MouthObject;
#include <vtkRenderer.h>

// The contact labels of the collision display: per jaw 15 slots of a red
// leader line pointing away from the jaw's middle and, at its tip, the value
// towards the next tooth with one decimal (red for an overlap, blue
// otherwise). A jaw's labels take the first slots in tooth-id order.
class MOLVRALIB_API CollisionLabelObject {
 public:
  static constexpr int kSlots = 15;

  CollisionLabelObject();
  CollisionLabelObject(const CollisionLabelObject&) = delete;
  CollisionLabelObject& operator=(const CollisionLabelObject&) = delete;

  void SetData(MolvraData* data);
  void SetRenderer(vtkRenderer* renderer) { m_renderer = renderer; }
  void CreateLeaderLines();
  void CreateValueTexts();
  void CalcLabelPositions(ArchType arch);
  void GetArchCenter(CVector3d& center, ArchType arch);
  void ShowLabels(ArchType arch);
  void SetLabelsVisible(ArchType arch, bool visible);
  void RemoveLabels(ArchType arch);
  // Not owned; null until set.
  void SetCollisionMap(ArchType arch, CollisionMap* map);

  const std::map<ToothID, CVector3d>& GetLabelPositions(ArchType arch) const { return m_labelPositions[arch == 1]; }
  vtkActor* GetLeaderLine(ArchType arch, int slot) const { return m_leaderLines[arch == 1][slot]; }
  vtkFollower* GetValueActor(ArchType arch, int slot) const { return m_valueActors[arch == 1][slot]; }
  vtkVectorText* GetValueText(ArchType arch, int slot) const { return m_valueTexts[arch == 1][slot]; }

 private:
  static bool IsJaw(ArchType arch) { return arch == kUpperArch || arch == kLowerArch; }

  vtkSmartPointer<vtkActor> m_leaderLines[2][kSlots];
  vtkSmartPointer<vtkVectorText> m_valueTexts[2][kSlots];
  vtkSmartPointer<vtkFollower> m_valueActors[2][kSlots];
  std::map<ToothID, CVector3d> m_labelPositions[2];
  MouthObject* m_mouth = nullptr;
  MolvraData* m_data = nullptr;
  // Not owned; weak because the view may go before a later close of the block.
  vtkWeakPointer<vtkRenderer> m_renderer;
  CollisionMap* m_collisionMaps[2] = {nullptr, nullptr};
};
