/*
 * Keeps the eruption caps of one jaw in two maps under the same key: the cap's ToothObject and the
 * teeth it covers. AddSproutHat builds a cap from a standard crown and needs
 * LoadStandardTeethFeatures to have run; PlaceSproutHat then moves it onto the patient's teeth and
 * has BuildSproutHatRoot renew its root. A cap over one tooth takes over that tooth's matrix and
 * follows it in OnTeethMove, while a cap over two stays where it was placed. SetSproutHat stores a
 * finished cap instead, with SetCoveredTeeth naming its teeth afterwards.
 */
#include "anatomy/ArchSproutHatObject.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkFeatureEdges.h>
#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "anatomy/StandardCrown.h"
#include "core/ConsoleLog.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"
#include "korvel/CVirtualRoot.h"

namespace {

constexpr int kSproutHatToothType = 6;

// The middle of the bounding box, not the mean of the points, so densely meshed areas do not pull
// it to their side.
CVector3d BoxCentre(vtkPolyData* mesh) {
  double box[6];
  mesh->GetBounds(box);
  return CVector3d((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
}

// Returns a deep copy, so the result does not depend on the filter and the input mesh keeps its
// points.
vtkSmartPointer<vtkPolyData> Posed(vtkPolyData* mesh, vtkTransform* pose) {
  auto filter = vtkSmartPointer<vtkTransformFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(pose);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetOutput());
  return out;
}

}  // namespace

ArchSproutHatObject::ArchSproutHatObject(MolvraData* data, ArchType arch) : m_data(data), m_arch(arch) {}

// The renderer holds its own references to the actors and would go on drawing them if they were
// not removed.
ArchSproutHatObject::~ArchSproutHatObject() { ClearSproutHats(); }

void ArchSproutHatObject::LoadStandardTeethFeatures() {
  m_standardFeatures = ReadStandardTeethFeatures(StandardTeethFeaturesPath(), m_arch);
}

bool ArchSproutHatObject::AddSproutHat(ToothID key, const std::vector<ToothID>& covered, vtkCellPicker* picker) {
  // Each jaw has sixteen ids: arch 0 covers 1 to 16 and arch 1 covers 17 to 32.
  const auto ofJaw = [this](ToothID id) { return id >= 16 * m_arch + 1 && id <= 16 * m_arch + 16; };
  if (!ofJaw(key) || covered.empty() || covered.size() > 2 || !std::all_of(covered.begin(), covered.end(), ofJaw)) {
    LOG_WARNING("eruption cap ", key, " refused: its teeth are not of its jaw");
    return false;
  }
  const auto existing = m_sproutHats.find(key);
  if (existing == m_sproutHats.end()) {
    const auto features = m_standardFeatures.find(key);
    // The at() calls below throw on a missing point, so all three are checked here, before the
    // crown is read.
    const bool pointsKnown = features != m_standardFeatures.end() && features->second.count("Mesial") &&
                             features->second.count("Distal") && features->second.count("Root");
    vtkSmartPointer<vtkPolyData> crown = pointsKnown ? ReadStandardCrown(key) : nullptr;
    if (!crown) {
      LOG_WARNING("eruption cap ", key, " refused: no standard crown or points for it");
      return false;
    }
    const CVector3d mesial = features->second.at("Mesial"), distal = features->second.at("Distal");
    const int quadrant = ToothIDToFDI(key) / 10;
    // Mesial points towards the midline, which is the opposite way on the other side of the jaw.
    // Swapping the difference in even quadrants keeps x in one sense along the arch: FDI 31 uses
    // mesial minus distal, FDI 41 distal minus mesial.
    const CVector3d x = (quadrant % 2 == 1 ? mesial - distal : distal - mesial).UnitVector();
    const CVector3d centre = (mesial + distal) * 0.5;
    // This z runs from the root to the crown but need not be square to x. The first cross product
    // gives a y square to both, and the second turns z until it is square to x and y, leaving x as
    // it was.
    CVector3d z = (centre - features->second.at("Root")).UnitVector();
    const CVector3d y = z.CrossVector(x);
    z = x.CrossVector(y);

    MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
    ArchObject* jaw = mouth ? mouth->GetArchObject(m_arch) : nullptr;
    // The middle tooth in whole numbers: 23 and 25 give 24, 23 and 24 give 23. FindSproutHat and
    // GetSproutHatBaseTooth use the same formula, so the three must change together.
    const ToothID toothId = covered.size() == 2 ? (covered[0] + covered[1]) / 2 : key;
    auto cap = std::make_unique<ToothObject>(toothId, jaw ? jaw->GetArchTransform() : nullptr);
    cap->SetToothType(kSproutHatToothType);
    cap->SetCrownPolyData(crown);
    cap->GetCoordinateSystem()->SetFrame(BoxCentre(crown), x, y, z);
    if (m_renderer) m_renderer->AddActor(cap->GetToothActor());
    cap->GetToothActor()->GetProperty()->SetOpacity(0.5);
    if (picker) picker->AddPickList(cap->GetToothActor());
    m_sproutHats[key] = std::move(cap);
    std::vector<ToothID>& teeth = m_coveredTeeth[key];
    teeth.insert(teeth.end(), covered.begin(), covered.end());
  }
  // New and existing caps both pass through here, so adding a cap again refreshes its visibility
  // and its flag. Without the flag GetSproutHatTooth would return null for it.
  ToothObject* cap = m_sproutHats[key].get();
  const ArchType visible = m_data ? m_data->GetVisibleArch() : kBothArch;
  cap->GetToothActor()->SetVisibility(visible == kBothArch || visible == m_arch ? 1 : 0);
  cap->SetHasSproutHat(true);
  return true;
}

bool ArchSproutHatObject::PlaceSproutHat(ToothID key, vtkTransform* pose) {
  const auto found = m_sproutHats.find(key);
  const auto covered = m_coveredTeeth.find(key);
  if (found == m_sproutHats.end() || !found->second || covered == m_coveredTeeth.end()) return false;
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth) return false;
  ToothObject* cap = found->second.get();
  CoordinateSystem* frame = cap->GetCoordinateSystem();
  // The old frame is read before anything is changed, as the pose is worked out from it to the
  // target frame.
  const CVector3d from = frame->GetPoint(ROTATE_CENTER_ORIGIN), fromX = frame->GetAxis1(), fromY = frame->GetAxis2();
  vtkSmartPointer<vtkTransform> p;
  CVector3d x, y, z;
  ToothObject* base = nullptr;
  // With one tooth, crown and axes are taken in the tooth's own coordinates; its matrix is handed
  // to the cap further down, which brings both to the same place.
  if (covered->second.size() == 1) {
    base = mouth->GetToothObject(covered->second[0]);
    if (!base || !base->GetCrownPolyData()) return false;
    CoordinateSystem* teeth = base->GetCoordinateSystem();
    x = teeth->GetAxis1();
    y = teeth->GetAxis2();
    z = teeth->GetAxis3();
    p = CTransformAssistant::CreatePoseTransfrom(from, fromX, fromY, BoxCentre(base->GetCrownPolyData()), x, y);
  } else if (covered->second.size() == 2) {
    ToothObject* a = mouth->GetToothObject(covered->second[0]);
    ToothObject* b = mouth->GetToothObject(covered->second[1]);
    if (!a || !b) return false;
    CoordinateSystem* fa = a->GetCoordinateSystem();
    CoordinateSystem* fb = b->GetCoordinateSystem();
    // Two teeth have a matrix each, so the target is worked out in world coordinates: centres at x
    // 10 and 18 put the cap at 14.
    const CVector3d middle = (fa->GetWorldPoint(ROTATE_CENTER_ORIGIN) + fb->GetWorldPoint(ROTATE_CENTER_ORIGIN)) * 0.5;
    x = (fa->GetWorldAxis1() + fb->GetWorldAxis1()).UnitVector();
    y = (fa->GetWorldAxis2() + fb->GetWorldAxis2()).UnitVector();
    // The averaged axes need not be square to each other. x is kept and y is rebuilt from z and x.
    z = x.CrossVector(y);
    y = z.CrossVector(x).UnitVector();
    p = CTransformAssistant::CreatePoseTransfrom(from, fromX, fromY, middle, x, y);
  } else {
    return false;
  }
  if (pose) {
    // Whatever the caller's transform held is discarded; on return it holds this pose alone.
    pose->Identity();
    pose->PostMultiply();
    pose->Concatenate(p);
  }
  // The pose goes into the crown's points, not into the matrix. The frame must then be set anew,
  // with its centre measured on the moved crown, since an axis-aligned box changes when the mesh
  // turns.
  cap->SetCrownPolyData(Posed(cap->GetCrownPolyData(), p));
  frame->SetFrame(BoxCentre(cap->GetCrownPolyData()), x, y, z);
  // A one-tooth cap lies in its tooth's coordinates and needs that matrix. A two-tooth cap is
  // already in world coordinates, so its own transform has to be cleared or it would be moved
  // twice.
  if (base)
    frame->SetMatrix(base->GetCoordinateSystem()->GetMatrix());
  else
    frame->ResetTransform();
  // Comes last because the root grows from the moved crown along the new axes. Its result is not
  // passed on: a cap without a root still counts as placed.
  BuildSproutHatRoot(key);
  return true;
}

// The new cap's actor is not added to the renderer here; AddActorsToRenderer does that.
void ArchSproutHatObject::SetSproutHat(ToothID key, std::unique_ptr<ToothObject> cap, vtkCellPicker* picker) {
  DeleteSproutHat(key, picker);
  m_sproutHats[key] = std::move(cap);
  // Creates an empty list when the key has none, so that GetSproutHatCount, which counts the
  // lists, includes this cap. Until SetCoveredTeeth fills it, PlaceSproutHat returns false and
  // GetSproutHatBaseTooth returns -1.
  m_coveredTeeth[key];
}

void ArchSproutHatObject::SetCoveredTeeth(ToothID key, const std::vector<ToothID>& teeth) {
  m_coveredTeeth[key] = teeth;
}

// Appends to the caller's list without clearing it; an unknown key adds nothing.
void ArchSproutHatObject::GetCoveredTeeth(ToothID key, std::vector<ToothID>& teeth) const {
  const auto found = m_coveredTeeth.find(key);
  if (found != m_coveredTeeth.end()) teeth.insert(teeth.end(), found->second.begin(), found->second.end());
}

bool ArchSproutHatObject::BuildSproutHatRoot(ToothID key) {
  const auto found = m_sproutHats.find(key);
  if (found == m_sproutHats.end() || !found->second) return false;
  ToothObject* cap = found->second.get();
  vtkSmartPointer<vtkPolyData> crown = cap->GetCrownPolyData();
  vtkSmartPointer<vtkPolyData> chain = crown ? CrownBorderChain(crown) : nullptr;
  bool rooted = false;
  if (chain) {
    cap->SetBoundaryLine(chain);
    CoordinateSystem* frame = cap->GetCoordinateSystem();
    CVirtualRoot root;
    root.SetInputData(crown);
    root.SetBoundaryLine(chain->GetPoints());
    // Axis 3 points from root to crown in the frames AddSproutHat builds, so the root grows along
    // its negative.
    root.SetDirection(-frame->GetAxis3(), frame->GetAxis2());
    root.SetRootLength(1.0);
    root.SetRootScale(0.5, 0.7);
    rooted = root.Update();
    if (rooted) cap->SetToothPolyData(root.GetOutputData());
  }
  if (!rooted) {
    // Still shown and picked: the crown stands for the whole cap.
    LOG_WARNING("eruption cap ", key, " has no root; its crown is shown alone");
    cap->SetToothPolyData(crown);
  }
  cap->GetToothActor()->GetProperty()->SetOpacity(0.5);
  // Set even when no root could be made, so that GetSproutHatTooth still finds the cap.
  cap->SetHasSproutHat(true);
  return rooted;
}

// The picker and the renderer let go of the actor before the cap is destroyed. Both maps are
// erased together, and an unknown key changes nothing.
void ArchSproutHatObject::DeleteSproutHat(ToothID key, vtkCellPicker* picker) {
  const auto found = m_sproutHats.find(key);
  if (found != m_sproutHats.end() && found->second) {
    if (picker) {
      picker->DeletePickList(found->second->GetToothActor());
      picker->Modified();
    }
    if (m_renderer) m_renderer->RemoveActor(found->second->GetToothActor());
  }
  m_sproutHats.erase(key);
  m_coveredTeeth.erase(key);
}

void ArchSproutHatObject::ClearSproutHats() {
  for (auto& [key, cap] : m_sproutHats)
    if (cap && m_renderer) m_renderer->RemoveActor(cap->GetToothActor());
  m_sproutHats.clear();
  m_coveredTeeth.clear();
}

// A two-tooth cap is found only by its middle tooth: one over 20 and 21 answers to 20, not to 21.
// If several caps match, the lowest key wins; -1 means none.
ToothID ArchSproutHatObject::FindSproutHat(ToothID tooth) const {
  for (const auto& [key, covered] : m_coveredTeeth) {
    if (covered.size() == 1 && covered[0] == tooth) return key;
    if (covered.size() == 2 && (covered[0] + covered[1]) / 2 == tooth) return key;
  }
  return -1;
}

ToothObject* ArchSproutHatObject::GetSproutHatTooth(ToothID key) const {
  const auto found = m_sproutHats.find(key);
  if (found == m_sproutHats.end() || !found->second || !found->second->GetHasSproutHat()) return nullptr;
  return found->second.get();
}

ToothID ArchSproutHatObject::GetSproutHatBaseTooth(ToothID key) const {
  const auto found = m_coveredTeeth.find(key);
  if (found == m_coveredTeeth.end()) return -1;
  const std::vector<ToothID>& covered = found->second;
  if (covered.size() == 1) return covered[0];
  if (covered.size() == 2) return (covered[0] + covered[1]) / 2;
  return -1;
}

// Compares actor pointers, so it finds the cap whose very actor was picked, or returns -1.
ToothID ArchSproutHatObject::FindSproutHatByActor(vtkProp* prop) const {
  if (!prop) return -1;
  for (const auto& [key, cap] : m_sproutHats)
    if (cap && cap->GetToothActor().Get() == prop) return key;
  return -1;
}

std::vector<ToothID> ArchSproutHatObject::GetKeys() const {
  std::vector<ToothID> keys;
  for (const auto& [key, cap] : m_sproutHats) keys.push_back(key);
  return keys;
}

void ArchSproutHatObject::SetVisible(bool visible) {
  m_visible = visible;
  for (auto& [key, cap] : m_sproutHats) {
    if (!cap) continue;
    cap->GetToothActor()->SetVisibility(visible ? 1 : 0);
    // Only hiding touches this flag; showing leaves it as it is.
    if (!visible) cap->SetIsValid(false);
  }
}

// A one-tooth cap has its mesh and frame in the tooth's coordinates, so an equal matrix keeps it
// on the tooth. If the mouth, the tooth or the cap is missing, nothing moves.
void ArchSproutHatObject::FollowTooth(ToothID key, ToothID tooth) {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  ToothObject* base = mouth ? mouth->GetToothObject(tooth) : nullptr;
  const auto cap = m_sproutHats.find(key);
  if (!base || cap == m_sproutHats.end() || !cap->second) return;
  cap->second->GetCoordinateSystem()->SetMatrix(base->GetCoordinateSystem()->GetMatrix());
}

void ArchSproutHatObject::AddActorsToRenderer() {
  if (m_renderer)
    for (auto& [key, cap] : m_sproutHats)
      if (cap) m_renderer->AddActor(cap->GetToothActor());
  // Runs with or without a renderer, so caps whose teeth have already been moved are brought into
  // line here.
  for (const auto& [key, covered] : m_coveredTeeth)
    if (covered.size() == 1) FollowTooth(key, covered[0]);
}

// Caps over two teeth are passed over, because they stand in world coordinates and no single
// tooth's matrix fits them.
void ArchSproutHatObject::OnTeethMove(const std::vector<ToothID>& moved) {
  for (const auto& [key, covered] : m_coveredTeeth)
    if (covered.size() == 1 && std::find(moved.begin(), moved.end(), covered[0]) != moved.end())
      FollowTooth(key, covered[0]);
}
