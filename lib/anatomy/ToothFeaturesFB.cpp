/*
 * Shows the feature axes of the teeth as arrows, FACC lines and horizontal lines, and lets the
 * user select a tooth, place points on it and drag a handle to edit its directions. Init builds
 * the actors, open refreshes and shows them, close hides them and saves modified data, and exit
 * takes them out of the scene. Mouse handling depends on shared state: the current tooth, the
 * number of points picked so far and the grabbed handle part. A press sets the part, moves while
 * pressed edit through it, and the release clears it and decides whether the gesture was a click.
 * Drawn geometry stays in tooth coordinates and follows the tooth through its user transform.
 */
#include "anatomy/ToothFeaturesFB.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <vtkArrowSource.h>
#include <vtkCamera.h>
#include <vtkCellLocator.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>

#include "anatomy/ToothFeaturesFBShared.h"
#include "anatomy/ToothFeatureAxisObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMarkerRadius = 0.15;
constexpr double kMarkerColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr double kSelectedColour[3] = {0.69, 0.52, 0.9};
constexpr double kClickPixels = 5.0;
// Init loads the feature data at exactly this step, and OnFBOpen switches the teeth to their bare
// crowns at the steps below it.
constexpr int kDesignStep = 16;
constexpr const char* kButtonFiles[3] = {"Clockwise.stl", "Counterclockwise.stl", "X.stl"};
// The buttons are a few hundred triangles; anything far larger is not ours.
constexpr std::uintmax_t kMaxButtonFileBytes = 4u << 20;

using tooth_features_block::Centre;
using tooth_features_block::Projected;

// Accepts null, so the result of a lookup that found nothing can be passed straight in.
void SetVisible(vtkActor* actor, bool visible) {
  if (actor) actor->SetVisibility(visible);
}

}  // namespace

ToothFeaturesFB::ToothFeaturesFB() { m_type = FB_TOOTH_FEATURES; }

ToothFeaturesFB::~ToothFeaturesFB() = default;

vtkActor* ToothFeaturesFB::Find(const std::map<ToothID, vtkSmartPointer<vtkActor>>& actors, ToothID id) {
  // Uses find rather than the index operator, which would leave an empty entry behind for every id
  // asked about.
  auto it = actors.find(id);
  return it == actors.end() ? nullptr : it->second.Get();
}

vtkActor* ToothFeaturesFB::GetPointMarker(int index) const {
  // The slot can still be null for a valid index, because a marker is made when it is first shown.
  return index >= 0 && index < 3 ? m_PointMarkers[index].Get() : nullptr;
}

vtkActor* ToothFeaturesFB::GetFeatureButton(int index) const {
  return index >= 0 && index < 3 ? m_FeatureButtons[index].Get() : nullptr;
}

vtkPolyData* ToothFeaturesFB::GetFaccLinePolyData(ToothID id) const {
  auto it = m_FaccLinePolyData.find(id);
  return it == m_FaccLinePolyData.end() ? nullptr : it->second.Get();
}

// ---- life cycle ----

void ToothFeaturesFB::OnFBInit() {
  // The load has to precede InitActors, which copies each tooth's feature line from the loaded
  // data.
  if (m_functionBlockManager && m_functionBlockManager->GetOperateStep() == kDesignStep)
    m_molvraData->GetMouthObject()->LoadAngleCalBowData();
  InitActors();
  // One handle for the block's life; a new case reuses it, in the mask layer
  // the case change emptied.
  if (!m_AxisHandle) m_AxisHandle = std::make_unique<ToothFeatureAxisObject>(m_renderWindowManager->GetMaskRenderer());
  m_AxisHandle->AddPartsToRenderer(m_renderWindowManager->GetMaskRenderer());
  m_SelectedPart = -1;
}

void ToothFeaturesFB::InitActors() {
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  // A fresh picker starts with an empty pick list, so buttons from an earlier init cannot be hit.
  m_ButtonPicker = vtkSmartPointer<vtkCellPicker>::New();
  // Every id of both jaws gets its arrow and line, even without a tooth, and they start hidden;
  // later code switches visibility instead of creating actors.
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    auto arrowSource = vtkSmartPointer<vtkArrowSource>::New();
    arrowSource->SetTipResolution(10);
    arrowSource->SetShaftResolution(10);
    auto arrowMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    arrowMapper->SetInputConnection(arrowSource->GetOutputPort());
    auto arrow = vtkSmartPointer<vtkActor>::New();
    arrow->SetMapper(arrowMapper);
    arrow->GetProperty()->SetColor(1, 0, 0);
    arrow->GetProperty()->SetOpacity(0.5);
    // VTK's arrow has length 1 along +x, so this makes it 8 long and 3 times as thick. The scale
    // acts before the user transform that UpdateArrowActor sets.
    arrow->SetScale(8, 3, 3);
    m_FaccArrowActors[id] = arrow;
    renderer->AddActor(arrow);

    auto line = vtkSmartPointer<vtkPolyData>::New();
    ToothFeatureObject* feature = Feature(id);
    // Without a recorded axis the mesh stays empty. It is a copy kept in the map and shared with
    // the mapper, so this display line is separate from the feature's own.
    if (feature && feature->GetIsToothLongAxisExist() && feature->GetFeaturePolyData())
      line->DeepCopy(feature->GetFeaturePolyData());
    m_FaccLinePolyData[id] = line;
    auto lineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    lineMapper->SetInputData(line);
    auto lineActor = vtkSmartPointer<vtkActor>::New();
    lineActor->SetMapper(lineMapper);
    lineActor->GetProperty()->SetColor(92 / 255.0, 86 / 255.0, 214 / 255.0);
    lineActor->GetProperty()->SetLineWidth(4);
    if (Tooth(id)) lineActor->SetUserTransform(ToothTransform(id));
    m_FaccLineActors[id] = lineActor;
    renderer->AddActor(lineActor);
    arrow->VisibilityOff();
    lineActor->VisibilityOff();
  }
  ReadFeatureButtons();
}

void ToothFeaturesFB::ReadFeatureButtons() {
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  const std::string folder = m_molvraData->GetExePath(true) + "featureButton/";
  for (int i = 0; i < 3; ++i) {
    // OnFBExit leaves the buttons alone, so a repeated init removes the previous ones here before
    // replacing them.
    if (m_FeatureButtons[i]) renderer->RemoveActor(m_FeatureButtons[i]);
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    const std::string path = folder + kButtonFiles[i];
    std::error_code ec;
    const fs::path file = fs::u8path(path);
    const bool regular = fs::is_regular_file(file, ec);
    const std::uintmax_t size = regular ? fs::file_size(file, ec) : 0;
    // The size is tested before the reader opens the file; 4u << 20 allows 4194304 bytes. A
    // missing, oversized or unreadable file leaves an empty mesh, but the actor is still made, so
    // each of the three slots is filled.
    if (regular && !ec && size <= kMaxButtonFileBytes) {
      auto reader = vtkSmartPointer<vtkSTLReader>::New();
      reader->SetFileName(path.c_str());
      reader->Update();
      mesh->DeepCopy(reader->GetOutput());
    } else {
      LOG_WARNING("feature button ", path, " not read");
    }
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(mesh);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.4, 0.4, 1.0);
    actor->SetScale(0.1);
    actor->VisibilityOff();
    renderer->AddActor(actor);
    m_ButtonPicker->AddPickList(actor);
    m_FeatureButtons[i] = actor;
  }
  m_ButtonPicker->PickFromListOn();
}

void ToothFeaturesFB::OnFBExit() {
  // With no window manager there is no renderer to remove from, and the actors are merely
  // released.
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  m_ButtonPicker = nullptr;
  // The three maps are emptied alike: each actor leaves the renderer before its reference is
  // dropped, as the renderer holds one of its own.
  for (auto* actors : {&m_FaccArrowActors, &m_FaccLineActors, &m_HorizontalLineActors}) {
    for (auto& entry : *actors) {
      if (entry.second && renderer) renderer->RemoveActor(entry.second);
      entry.second = nullptr;
    }
    actors->clear();
  }
  m_HorizontalLineCenters.clear();
  for (auto& marker : m_PointMarkers) {
    if (marker && renderer) renderer->RemoveActor(marker);
    marker = nullptr;
  }
  m_PressedButton = nullptr;
  m_SelectedPart = -1;
  // Selection and placement state is reset too, so the next case does not start with a tooth or a
  // half-finished point set from this one.
  m_CurrentTooth = kNoTooth;
  m_PickedPointCount = 0;
}

void ToothFeaturesFB::OnFBOpen() {
  // Without a manager the step counts as 0 and takes the early-step branch below.
  const OperateStep step = m_functionBlockManager ? m_functionBlockManager->GetOperateStep() : 0;
  // Steps 7 and 13 force one jaw. This comes before UpdateAllActors, which works on whichever jaw
  // is visible.
  if (step == 7) m_molvraData->SetVisbleArch(kUpperArch);
  if (step == 13) m_molvraData->SetVisbleArch(kLowerArch);
  UpdateAllActors();
  if (step < kDesignStep) {
    const ArchType visible = m_molvraData->GetVisibleArch();
    ShowToothCrown(visible);
    if (visible == kUpperArch || visible == kLowerArch) {
      SetTeethActorVisible(visible, true);
      // The two single jaws are 0 and 1, so 1 - visible names the other one. The subtraction would
      // make no sense for kBothArch, which has its own branch.
      SetTeethActorVisible(1 - visible, false);
      SetTeethBoundaryLineActorVisible(visible, true);
      SetTeethBoundaryLineActorVisible(1 - visible, false);
    } else {
      SetTeethActorVisible(visible, true);
      SetTeethBoundaryLineActorVisible(visible, true);
    }
  }
  m_PressedButton = nullptr;
  m_SelectedPart = -1;
  Render();
}

void ToothFeaturesFB::OnFBClose() {
  // Deselecting first restores the tooth's colour, hides the handle and tells the observers while
  // the block is still set up.
  SelectedTooth(kNoTooth);
  m_PickedPointCount = 0;
  const ArchType visible = m_molvraData->GetVisibleArch();
  for (ToothID id : GetToothIDsOfArch(visible)) SetFeatureActorsVisible(id, false);
  HideMarkers();
  // The order of the test matters: nothing is written unless something was modified. A failed
  // write is logged and closing goes on.
  if (m_IsModified && !m_molvraData->GetMouthObject()->SaveAngleCalBowData())
    LOG_ERR("the tooth features could not be written");
  SetTeethBoundaryLineActorVisible(visible, false);
  m_PressedButton = nullptr;
  m_SelectedPart = -1;
  Render();
}

// ---- display ----

void ToothFeaturesFB::SetFeatureActorsVisible(ToothID id, bool visible) {
  SetVisible(GetFaccArrowActor(id), visible);
  SetVisible(GetHorizontalLineActor(id), visible);
  SetVisible(GetFaccLineActor(id), visible);
}

void ToothFeaturesFB::HideMarkers() {
  for (auto& marker : m_PointMarkers) SetVisible(marker, false);
}

void ToothFeaturesFB::HideButtonsAndHandle() {
  for (auto& button : m_FeatureButtons) SetVisible(button, false);
  if (m_AxisHandle) m_AxisHandle->HideAxis();
}

void ToothFeaturesFB::PlaceMarker(int index, const CVector3d& point, ToothID id) {
  vtkSmartPointer<vtkActor>& marker = m_PointMarkers[index];
  if (!marker) {
    const double* c = kMarkerColours[index];
    marker = CCommonMethod::CreateSphere(point[0], point[1], point[2], kMarkerRadius, c[0], c[1], c[2], 1.0);
    m_renderWindowManager->GetRenderer()->AddActor(marker);
  } else {
    marker->SetPosition(point[0], point[1], point[2]);
  }
  marker->VisibilityOn();
  // The point is in the tooth's own coordinates; the tooth's transform is applied after the
  // position and carries the marker to where the tooth stands.
  marker->SetUserTransform(ToothTransform(id));
}

void ToothFeaturesFB::ShowMarkersAtRecordPoints(ToothID id) {
  ToothFeatureObject* feature = Feature(id);
  if (!feature) return;
  for (int i = 0; i < 3; ++i) {
    const CVector3d p = feature->GetPoint(i);
    if (!m_PointMarkers[i]) {
      // Markers first made by a selection are red, as the placement's first one.
      m_PointMarkers[i] = CCommonMethod::CreateSphere(p[0], p[1], p[2], kMarkerRadius, 1, 0, 0, 1.0);
      m_renderWindowManager->GetRenderer()->AddActor(m_PointMarkers[i]);
    } else {
      m_PointMarkers[i]->SetPosition(p[0], p[1], p[2]);
    }
    m_PointMarkers[i]->VisibilityOn();
    m_PointMarkers[i]->SetUserTransform(ToothTransform(id));
  }
}

void ToothFeaturesFB::UpdateArrowActor(ToothID id) {
  ToothFeatureObject* feature = Feature(id);
  vtkActor* arrow = GetFaccArrowActor(id);
  if (!feature || !arrow) return;
  auto t = vtkSmartPointer<vtkTransform>::New();
  // Maps the origin to the FA point and +x, the direction of VTK's arrow, to the FACC direction.
  CTransformAssistant::TransVectorFromTo(CVector3d(0, 0, 0), CVector3d(1, 0, 0), feature->GetFAPoint(),
                                         feature->GetToothFACCDirection(), t);
  if (vtkSmartPointer<vtkTransform> tooth = ToothTransform(id)) t->Concatenate(tooth);
  t->Update();
  arrow->SetUserTransform(t);
}

void ToothFeaturesFB::UpdateHorizontalLine(ToothID id) {
  ToothObject* tooth = Tooth(id);
  ToothFeatureObject* feature = Feature(id);
  if (!tooth || !feature) return;
  // The last FDI digit counts teeth from the midline: 36 gives 6. It decides below both where the
  // line sits and how far it is lifted.
  const int digit = ToothIDToFDI(id) % 10;
  const CVector3d u = feature->GetToothFACCDirection().UnitVector();
  const CVector3d e = feature->GetToothEdgeDirection().UnitVector();
  // Digits 1 to 3 keep this edge middle point, as does a back tooth without a crown mesh.
  CVector3d c = feature->GetToothEdgeMiddlePoint();
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  const CVector3d origin = frame->GetPoint(ROTATE_CENTER_ORIGIN);
  const CVector3d z = frame->GetAxis3();
  vtkPolyData* crown = tooth->GetCrownPolyData();
  if (digit > 3 && crown && crown->GetNumberOfCells() > 0) {
    // Back teeth: the line sits where the FACC direction from the frame
    // origin leaves the crown.
    vtkCellLocator* cells = tooth->GetCrownCellLocator();
    // The search segment is 50 units long from the frame origin; a crown surface beyond that
    // counts as missed.
    const CVector3d end = origin + u * 50.0;
    double t, x[3], pc[3];
    int sub;
    if (cells->IntersectWithLine(origin.Data(), end.Data(), 0.0, t, x, pc, sub)) {
      c = CVector3d(x);
    } else {
      // Fallback when the segment misses the mesh: a plane square to the FACC direction is taken
      // with the crown vertex nearest the origin, and the crown vertex nearest the resulting
      // crossing becomes the centre. The line thus still starts from a point on the crown.
      vtkPointLocator* points = tooth->GetCrownPointLocator();
      const CVector3d g(crown->GetPoint(points->FindClosestPoint(origin.Data())));
      CVector3d crossing = origin;
      CCommonMethod::CalcIntersectionOfLineAdnPlane(u, g, u, origin, crossing);
      c = CVector3d(crown->GetPoint(points->FindClosestPoint(crossing.Data())));
    }
  }
  const double width = tooth->GetToothWidth();
  // Written as a negation so that NaN is refused along with zero and negative widths. An earlier
  // line is then left as it was.
  if (!(width > 0.0)) return;
  // The lift along the frame's third axis is 0.2 for digits 1 to 3, 0.5 for 4 and 5, and 1.0 from
  // 6 on.
  const double lift = digit < 4 ? 0.2 : (digit <= 5 ? 0.5 : 1.0);
  const CVector3d end1 = c + e * (width * 0.4) + z * lift;
  const CVector3d end2 = c - e * (width * 0.4) + z * lift;
  // The stored centre is the point before the lift, not the middle of the drawn line.
  m_HorizontalLineCenters[id] = c;
  vtkSmartPointer<vtkActor> made = CCommonMethod::CreateLine(end1, end2, 0.2, 1, 0, 0, 1);
  // Indexing creates a null entry on the first visit, which the test below turns into a new actor.
  vtkSmartPointer<vtkActor>& actor = m_HorizontalLineActors[id];
  if (!actor) {
    actor = made;
    m_renderWindowManager->GetRenderer()->AddActor(actor);
  } else if (auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper())) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    // The freshly made mapper has to run before its input can be copied. The actor already in the
    // scene is kept and takes the new geometry, so nothing is added to the renderer twice.
    made->GetMapper()->Update();
    copy->DeepCopy(vtkPolyDataMapper::SafeDownCast(made->GetMapper())->GetInput());
    mapper->SetInputData(copy);
  }
  actor->VisibilityOn();
  actor->SetUserTransform(ToothTransform(id));
}

void ToothFeaturesFB::UpdateAllActors() {
  for (ToothID id : GetToothIDsOfArch(m_molvraData->GetVisibleArch())) {
    ToothObject* tooth = Tooth(id);
    ToothFeatureObject* feature = Feature(id);
    if (!tooth || !feature || !feature->GetIsToothLongAxisExist()) continue;
    const CVector3d b = Centre(tooth->GetBoundaryLinePolyData());
    // When the centre of the boundary line lies less than 1.0 from the recorded third point, it
    // replaces that point and the middle line is worked out again. A gap of 0.4 updates the
    // record; a gap of 1.5 leaves it as stored.
    if ((b - feature->GetPoint(2)).Length() < 1.0) {
      m_WorkPoints = {feature->GetPoint(0), feature->GetPoint(1), b};
      CalculationMiddleLine(id, tooth->GetCrownPolyData());
      // Read back from the shared work points after the calculation, and all three are stored
      // together.
      const CVector3d points[3] = {m_WorkPoints[0], m_WorkPoints[1], m_WorkPoints[2]};
      feature->SetPoint(points);
    }
    SetVisible(GetFaccLineActor(id), true);
    UpdateArrowActor(id);
    UpdateHorizontalLine(id);
    UpdateToothCoordinate(id);
  }
  // Has to come last: the loop switches lines on without asking whether a tooth is marked as
  // pulled out, and this call settles the final visibility.
  SetVisbleActors();
}

void ToothFeaturesFB::SetVisbleActors() {
  const std::vector<ToothID>& visible = GetToothIDsOfArch(m_molvraData->GetVisibleArch());
  // Hides the features of both jaws first, so a jaw that has just left the view does not keep its
  // actors on screen.
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (Tooth(id) && IsToothLongAxisExist(id)) SetFeatureActorsVisible(id, false);
  for (ToothID id : visible) {
    ToothObject* tooth = Tooth(id);
    // Pulled-out teeth stay hidden even in the visible jaw.
    if (tooth && IsToothLongAxisExist(id) && !tooth->GetIsPullOut()) SetFeatureActorsVisible(id, true);
  }
}

void ToothFeaturesFB::ShowToothCrown(ArchType arch) {
  // Replaces the displayed tooth mesh by the crown mesh; teeth that are absent are passed over.
  for (ToothID id : GetToothIDsOfArch(arch))
    if (ToothObject* tooth = Tooth(id)) tooth->SetToothPolyData(tooth->GetCrownPolyData());
}

void ToothFeaturesFB::SetTeethActorVisible(ArchType arch, bool visible) {
  for (ToothID id : GetToothIDsOfArch(arch))
    if (ToothObject* tooth = Tooth(id)) tooth->GetToothActor()->SetVisibility(visible);
}

void ToothFeaturesFB::SetTeethBoundaryLineActorVisible(ArchType arch, bool visible) {
  for (ToothID id : GetToothIDsOfArch(arch))
    if (ToothObject* tooth = Tooth(id)) tooth->GetBoundaryLineActor()->SetVisibility(visible);
}

void ToothFeaturesFB::RefreshHandle(ToothID id, const CVector3d& faPoint, const CVector3d& faccDirection,
                                    const CVector3d& edgeDirection) {
  ToothObject* tooth = Tooth(id);
  if (!m_AxisHandle || !tooth) return;
  const CVector3d position = Projected(Centre(tooth->GetCrownPolyData()), faPoint, edgeDirection);
  // The handle's axes are the edge direction, the cross product and the FACC direction. For an
  // edge of (1, 0, 0) and a FACC direction of (0, 0, 1) the second axis is (0, 1, 0), which
  // completes a right-handed frame.
  m_AxisHandle->UpdateAxisTransform(position, edgeDirection, faccDirection.CrossVector(edgeDirection), faccDirection,
                                    ToothTransform(id));
  // Must follow the pose update, since the choice of visible grips compares the new axes with the
  // camera direction.
  m_AxisHandle->UpdateAxisVisibility();
}

// ---- selection ----

void ToothFeaturesFB::SelectedTooth(ToothID id) {
  const double white[3] = {1, 1, 1};
  auto colour = [this](ToothID tooth, const double c[3]) {
    // Passes the current opacity back in, so recolouring does not change a tooth's transparency.
    if (ToothObject* t = Tooth(tooth)) t->SetColor(c[0], c[1], c[2], t->GetToothActor()->GetProperty()->GetOpacity());
  };
  // Covers both deselection and a tooth without features. Neither has anything to show, so
  // observers get -1 in both cases.
  if (id < 0 || !IsToothLongAxisExist(id)) {
    if (m_CurrentTooth != kNoTooth) colour(m_CurrentTooth, white);
    HideButtonsAndHandle();
    HideMarkers();
    // A tooth without features is still remembered as the current one, which lets later clicks add
    // points to it.
    m_CurrentTooth = id < 0 ? kNoTooth : id;
    m_SelectedPart = -1;
    int payload = -1;
    NotifyObserver(SC_FEATURE_TOOTH_SELECTED, &payload);
    return;
  }
  // The previous tooth turns white before the new one is coloured, so at most one tooth carries
  // the selection colour.
  if (m_CurrentTooth != kNoTooth) {
    colour(m_CurrentTooth, white);
    m_CurrentTooth = kNoTooth;
  }
  if (!Tooth(id)) return;
  colour(id, kSelectedColour);
  m_CurrentTooth = id;
  ToothFeatureObject* feature = Feature(id);
  RefreshHandle(id, feature->GetFAPoint(), feature->GetToothFACCDirection(), feature->GetToothEdgeDirection());
  ShowMarkersAtRecordPoints(id);
  // Observers receive the FDI number, not the ToothID. The pointer is to a local variable, so it
  // is valid during the call alone.
  int payload = ToothIDToFDI(id);
  NotifyObserver(SC_FEATURE_TOOTH_SELECTED, &payload);
}

void ToothFeaturesFB::DeleteSeletedFeature() {
  if (m_CurrentTooth == kNoTooth) return;
  // Clears the flag and leaves the tooth current, so a following click on the same tooth can begin
  // a new set of points.
  if (ToothFeatureObject* feature = Feature(m_CurrentTooth)) feature->SetIsToothLongAxisExist(false);
  SetFeatureActorsVisible(m_CurrentTooth, false);
  HideButtonsAndHandle();
  m_SelectedPart = -1;
  HideMarkers();
  Render();
}

// ---- mouse ----

bool ToothFeaturesFB::MouseMove() {
  // Hovering previews a point only while exactly one has been picked; otherwise the move is left
  // unhandled.
  if (!m_opened || m_PickedPointCount != 1) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  int position[2];
  interactor->GetEventPosition(position);
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkCellPicker* picker = mouth->GetToothPicker();
  picker->Pick(position[0], position[1], 0, m_renderWindowManager->GetRenderer());
  vtkActor* actor = picker->GetActor();
  // The preview stays on the tooth being worked on; over another tooth or empty space it simply
  // stops updating.
  if (!actor || mouth->GetToothIdByActor(actor) != m_CurrentTooth) return false;
  HoverPoint(m_CurrentTooth, CVector3d(picker->GetPickPosition()));
  Render();
  return true;
}

bool ToothFeaturesFB::MousePress(MouseEvent button) {
  if (!m_opened) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  interactor->GetEventPosition(m_CurrentPosition);
  if (button == MOUSE_RIGHT) {
    // The right button abandons a placement in progress: the markers go and no tooth is current.
    // It reports false whether or not there was one.
    if (m_PickedPointCount > 0) {
      HideMarkers();
      m_PickedPointCount = 0;
      m_CurrentTooth = kNoTooth;
    }
    return false;
  }
  if (button != MOUSE_LEFT) return false;
  // Kept for MouseRelease, which measures from here whether the pointer travelled too far for a
  // click.
  m_PressPosition[0] = m_CurrentPosition[0];
  m_PressPosition[1] = m_CurrentPosition[1];
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  // Buttons are tried before the handle, so where both lie under the pointer the button wins.
  if (m_ButtonPicker && m_ButtonPicker->Pick(m_CurrentPosition[0], m_CurrentPosition[1], 0, renderer) &&
      m_ButtonPicker->GetActor()) {
    m_PressedButton = m_ButtonPicker->GetActor();
    m_LastPosition[0] = m_CurrentPosition[0];
    m_LastPosition[1] = m_CurrentPosition[1];
    return true;
  }
  if (!m_AxisHandle) return false;
  vtkCellPicker* picker = m_AxisHandle->GetAxisPicker();
  // The handle is drawn in the mask layer, so it has to be picked through that renderer and not
  // the main one.
  picker->Pick(m_CurrentPosition[0], m_CurrentPosition[1], 0, m_renderWindowManager->GetMaskRenderer());
  const int part = m_AxisHandle->GetPickedPart(picker->GetActor());
  if (part < 0) return false;
  m_SelectedPart = part;
  return true;
}

bool ToothFeaturesFB::MousePressMove(MouseEvent button) {
  if (!m_opened) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  interactor->GetEventPosition(m_CurrentPosition);
  interactor->GetLastEventPosition(m_LastPosition);
  if (button != MOUSE_LEFT) return false;
  // The part grabbed by the press selects the edit. Both strips do the same translation; they
  // differ in the plane they are drawn in.
  switch (m_SelectedPart) {
    case AXIS_MOVE_1A:
    case AXIS_MOVE_1B:
      TranslateFaccDirection(m_CurrentPosition, m_LastPosition);
      break;
    case AXIS_ROTATE_1:
      RotateFaccDirectionTorque(m_CurrentPosition, m_LastPosition);
      break;
    case AXIS_ROTATE_2:
      RotateFaccDirectionTipping(m_CurrentPosition, m_LastPosition);
      break;
    case AXIS_ROTATE_3:
      RotateEdgeDirection(m_CurrentPosition, m_LastPosition);
      break;
    default:
      // The user is turning the view.
      if (m_CurrentTooth != kNoTooth && m_AxisHandle) m_AxisHandle->UpdateAxisVisibility();
      return false;
  }
  Render();
  m_LastPosition[0] = m_CurrentPosition[0];
  m_LastPosition[1] = m_CurrentPosition[1];
  return true;
}

bool ToothFeaturesFB::MouseRelease(MouseEvent button) {
  if (!m_opened) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  int release[2];
  interactor->GetEventPosition(release);
  // Cleared for every button and before the click test, so a drag ends here even when the release
  // does not count as a click.
  m_PressedButton = nullptr;
  m_SelectedPart = -1;
  if (button != MOUSE_LEFT) return false;
  const double dx = release[0] - m_PressPosition[0];
  const double dy = release[1] - m_PressPosition[1];
  // Offsets of 3 and 3 pixels give about 4.2 and count as a click; 3 and 4 give exactly 5 and
  // count as a drag.
  if (std::sqrt(dx * dx + dy * dy) >= kClickPixels) return false;

  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkCellPicker* picker = mouth->GetToothPicker();
  picker->Pick(m_CurrentPosition[0], m_CurrentPosition[1], 0, m_renderWindowManager->GetRenderer());
  vtkActor* actor = picker->GetActor();
  const ToothID picked = actor ? mouth->GetToothIdByActor(actor) : kNoTooth;
  if (picked == kNoTooth) {
    // A click beside the teeth with one point placed discards that unfinished feature; in any
    // other state it just deselects.
    if (m_CurrentTooth >= 1 && m_PickedPointCount == 1) {
      DeleteSeletedFeature();
      m_PickedPointCount = 0;
    } else {
      SelectedTooth(kNoTooth);
    }
    return false;
  }
  // A tooth with features is selected. One without takes a point, but only when no tooth or this
  // same tooth is current: with tooth 5 current, a click on a featureless tooth 8 adds nothing.
  if (IsToothLongAxisExist(picked)) {
    SelectedTooth(picked);
  } else if (m_CurrentTooth < 1 || m_CurrentTooth == picked) {
    AddPoint(picked, CVector3d(picker->GetPickPosition()));
  }
  Render();
  return true;
}

void ToothFeaturesFB::OnArchVisible(const ArchType& arch) {
  if (!m_opened) return;
  SetVisbleActors();
  // A selected tooth whose jaw has left the view is deselected, so its handle and markers do not
  // float without it. Tooth 20 loses its selection when the upper jaw alone is shown, and keeps it
  // when both are.
  if (m_CurrentTooth != kNoTooth && arch != kBothArch && arch != GetArchTypeOfTooth(m_CurrentTooth))
    SelectedTooth(kNoTooth);
}
