#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <vtkActorCollection.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/StandardTeethFeatures.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;
class ToothObject;

// The pontic teeth of one jaw: copies of the standard crowns, with roots,
// put into the gaps between present teeth, sized to their neighbours and
// seated clear of the opposing jaw. A pontic is built once per position and
// kept; switching the pontics off only hides them.
class MOLVRALIB_API PonticTeethObject {
 public:
  // A gap between two present teeth and the positions it gets pontics at.
  struct Gap {
    ToothID opening = -1;  // the present tooth before the gap
    ToothID closing = -1;  // the present tooth after it
    double distance = 0.0;
    std::vector<ToothID> positions;
  };

  PonticTeethObject(MolvraData* data, ArchType arch);
  ~PonticTeethObject();
  PonticTeethObject(const PonticTeethObject&) = delete;
  PonticTeethObject& operator=(const PonticTeethObject&) = delete;

  void LoadStandardTeethFeatures();
  const StandardTeethFeatures& GetStandardFeatures() const { return m_standardFeatures; }
  // Does what the destructor does: no pontics, no standard features.
  void Clear();
  ArchType GetArchType() const { return m_arch; }
  void SetRenderer(vtkRenderer* renderer) { m_renderer = renderer; }
  // On rebuilds the arrangement from the current teeth; off hides every
  // pontic and takes it out of use.
  void SetIsShowPonticTeeth(bool show);
  bool GetIsShowPonticTeeth() const { return m_isShowPonticTeeth; }
  // The pontic standing in for a tooth in the current arrangement; null for
  // none and while pontics are switched off.
  ToothObject* GetPonticTooth(ToothID id) const;
  // The spheres of the last placements (upper jaw only shows them).
  vtkSmartPointer<vtkActorCollection> GetMarkerCollection() const { return m_markers; }

  // The positions a gap from present tooth `opening` to `closing` with
  // crown distance `distance` gets pontics at: none when the distance is not
  // above the minimum (3 mm after positions 4-12 and 20-28, else 4 mm) or a
  // position carries a cap; a short gap keeps one per 4 mm, nearest the
  // midline first.
  static std::vector<ToothID> PonticPositions(ToothID opening, ToothID closing, double distance,
                                              const std::function<bool(ToothID)>& capped);
  // The jaw's gaps between present teeth that get pontics.
  std::vector<Gap> FindPonticGaps() const;

  // How a gap's positions (in the order PonticPositions gives them) are
  // placed: when the first and last lie in different quadrants the gap is
  // filled from both distal ends (groups A and B, mode 2, against the distal
  // neighbour); otherwise in list order, mode 1 (centred) for one pontic and
  // 0 (against the mesial neighbour) for more.
  static int PlacingOrder(const std::vector<ToothID>& list, std::vector<ToothID>& groupA, std::vector<ToothID>& groupB);
  // Inclination about the mesio-distal axis, in degrees, by FDI unit digit.
  static double InclinationAngle(ArchType arch, int unitDigit);
  // First seating pass: the crown height after an opposing overlap, never
  // below 0.6 of the standard height.
  static double FirstSeatingHeight(double height, double standardHeight, double overlap);

  // Rebuilds the arrangement: hides every pontic, then (when switched on)
  // fills every qualifying gap.
  void UpdatePonticTeeth();
  // Places the gap's pontics and brings a gap of two or three into contact.
  void ArrangePonticTeeth(float distance, const std::vector<ToothID>& list);
  // Sets the placement of n's pontic against its neighbours (or the pontics
  // given as references) and seats it against the opposing jaw.
  void PlacePonticTooth(ToothID n, ToothID mesialReference, ToothID distalReference, CVector3d archDirection,
                        float width, vtkSmartPointer<vtkTransform> output, int mode);
  // Moves the first and third pontic of a gap of two or three into contact
  // with the second and levels their edges with it; nothing for other sizes.
  void AdjustAdjacentPontics(const std::vector<ToothID>& list, const CVector3d& archDirection);
  // The opposing jaw's tooth nearest to `point` (jaw coordinates) and its
  // neighbours in jaw order; empty while either jaw has no tooth.
  void FindOpposingTeeth(ToothID n, const CVector3d& point, std::vector<ToothObject*>& teeth) const;

 private:
  // Builds n's pontic once (false when its standard crown or points are
  // missing), then shows it and puts it in use.
  bool CreatePonticTooth(ToothID n);
  void ComputeLowestPoints(ToothID n);
  ToothObject* PonticOf(ToothID id) const;

  MolvraData* m_data;
  std::map<ToothID, std::unique_ptr<ToothObject>> m_pontics;
  ArchType m_arch;
  vtkSmartPointer<vtkRenderer> m_renderer;
  StandardTeethFeatures m_standardFeatures;
  bool m_isShowPonticTeeth = false;
  bool m_isShowMarkers = true;
  vtkSmartPointer<vtkActorCollection> m_markers;
};
