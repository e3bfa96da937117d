#pragma once

#include <map>
#include <memory>
#include <vector>

#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/StandardTeethFeatures.h"
#include "core/ToothID.h"

class MolvraData;
class ToothObject;
class vtkCellPicker;
class vtkProp;
class vtkTransform;

// The eruption caps of one jaw, by cap key (the ToothID of the cap's
// position). Owned by SproutHatObject, which picks the jaw.
class MOLVRALIB_API ArchSproutHatObject {
 public:
  ArchSproutHatObject(MolvraData* data, ArchType arch);
  ~ArchSproutHatObject();
  ArchSproutHatObject(const ArchSproutHatObject&) = delete;
  ArchSproutHatObject& operator=(const ArchSproutHatObject&) = delete;

  void LoadStandardTeethFeatures();
  const StandardTeethFeatures& GetStandardFeatures() const { return m_standardFeatures; }
  void SetRenderer(vtkRenderer* renderer) { m_renderer = renderer; }

  // Builds the cap at position `key` from its standard crown over the
  // covered teeth (one, or two of this jaw); an existing cap under the key is
  // kept as it is. False, with nothing changed, when the crown, its
  // "Mesial", "Distal" or "Root" point is missing or a tooth is of the other
  // jaw.
  bool AddSproutHat(ToothID key, const std::vector<ToothID>& covered, vtkCellPicker* picker);
  // Fits the cap onto its covered teeth; `pose` receives the pose applied.
  // False when the cap or its teeth are missing.
  bool PlaceSproutHat(ToothID key, vtkTransform* pose);
  // Stores `cap` under `key`, destroying a cap already stored there.
  void SetSproutHat(ToothID key, std::unique_ptr<ToothObject> cap, vtkCellPicker* picker);
  void SetCoveredTeeth(ToothID key, const std::vector<ToothID>& teeth);
  void GetCoveredTeeth(ToothID key, std::vector<ToothID>& teeth) const;
  // Boundary line, root and tooth mesh of a cap from its crown and its
  // frame's own axes; false when the crown has no border to grow a root from.
  bool BuildSproutHatRoot(ToothID key);
  void DeleteSproutHat(ToothID key, vtkCellPicker* picker);
  void ClearSproutHats();

  int GetSproutHatCount() const { return static_cast<int>(m_coveredTeeth.size()); }
  ToothID FindSproutHat(ToothID tooth) const;
  ToothObject* GetSproutHatTooth(ToothID key) const;
  ToothID GetSproutHatBaseTooth(ToothID key) const;
  ToothID FindSproutHatByActor(vtkProp* prop) const;
  // Keys in ascending order.
  std::vector<ToothID> GetKeys() const;

  void SetVisible(bool visible);
  bool GetVisible() const { return m_visible; }
  void AddActorsToRenderer();
  void OnTeethMove(const std::vector<ToothID>& moved);

 private:
  void FollowTooth(ToothID key, ToothID tooth);

  MolvraData* m_data;
  ArchType m_arch;
  vtkSmartPointer<vtkRenderer> m_renderer;
  std::map<ToothID, std::unique_ptr<ToothObject>> m_sproutHats;
  std::map<ToothID, std::vector<ToothID>> m_coveredTeeth;
  StandardTeethFeatures m_standardFeatures;
  bool m_visible = true;
};
