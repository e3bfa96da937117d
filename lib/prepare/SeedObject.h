#pragma once

#include <vector>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"
#include "prepare/SeedInfo.h"

// The seeds of one jaw with their reference points, the jaw's gingiva from
// the last segmentation and three flags. Index i is the position in the seed
// list; reads out of range answer one shared empty record.
class MOLVRALIB_API SeedObject {
 public:
  SeedObject();
  ~SeedObject();
  SeedObject(const SeedObject&) = delete;
  SeedObject& operator=(const SeedObject&) = delete;

  int GetSeedCount() const { return static_cast<int>(m_seeds.size()); }
  SeedInfo& GetSeed(int i);
  void AddSeed(const SeedInfo& seed);
  // Before position i; i equal to the count appends. Other i are ignored.
  void InsertSeed(int i, const SeedInfo& seed);
  void RemoveSeed(int i);
  // Empties the boundary points of every seed (copies may share them), both
  // lists, and sets the ids provisional. Removes nothing from a renderer.
  void Clear();
  // Puts the seeds in ascending tooth id (stable) and logs the ids it found.
  // Returns the permutation: new position k holds the record that was at
  // result[k], so that records kept beside the seeds can follow.
  std::vector<int> SortSeeds();

  // False when i is out of range or the id is unchanged.
  bool SetToothId(int i, int id);
  void SetToothType(int i, int type);
  void SetBoundaryPoints(int i, vtkPoints* points);
  void SetCrownPolyData(int i, vtkSmartPointer<vtkPolyData> crown);
  void SetGingivaPolyData(vtkSmartPointer<vtkPolyData> gingiva);
  vtkSmartPointer<vtkPolyData> GetGingivaPolyData() const { return m_gingiva; }
  void SetToothCoordinate(int i, CVector3d axis1, CVector3d axis2, CVector3d axis3);
  // Leaves the outputs untouched when i is out of range.
  void GetToothCoordinate(int i, CVector3d& axis1, CVector3d& axis2, CVector3d& axis3) const;

  int GetReferencePointCount() const { return static_cast<int>(m_referencePoints.size()); }
  SeedInfo& GetReferencePoint(int i);
  void AddReferencePoint(const SeedInfo& point);
  void ClearReferencePoints() { m_referencePoints.clear(); }

  // Ids given by picking order, not yet confirmed.
  bool GetIdsProvisional() const { return m_idsProvisional; }
  void SetIdsProvisional(bool on) { m_idsProvisional = on; }
  // The seeds changed since the cutting lines were built.
  bool GetLinesOutdated() const { return m_linesOutdated; }
  void SetLinesOutdated(bool on) { m_linesOutdated = on; }
  bool GetPickFinished() const { return m_pickFinished; }
  void SetPickFinished(bool on) { m_pickFinished = on; }

 private:
  bool InRange(int i) const { return i >= 0 && i < GetSeedCount(); }

  std::vector<SeedInfo> m_seeds;
  std::vector<SeedInfo> m_referencePoints;
  vtkSmartPointer<vtkPolyData> m_gingiva;
  bool m_idsProvisional = true;
  bool m_linesOutdated = false;
  bool m_pickFinished = false;
};
