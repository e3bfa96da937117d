/*
 * Shows a cross-section of the upper and lower teeth at a movable place on the dental arch. An
 * index into the points of m_archLine gives the place and the arch direction there gives the
 * plane; CutModel then clips the nearest tooth of each jaw for the upper side view, while the
 * plane itself is drawn in the main view. Slider, selection and tooth moves meet in
 * UpdatePlaneAndCutPd, which needs a start tooth found by OnFBOpen. The ForMinWin and ForSubWin
 * methods draw the section alone. Placed meshes are kept in m_sectionSources between cuts.
 */
#include "arch/TeethProfileFB.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkClipPolyData.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkLine.h>
#include <vtkPNGReader.h>
#include <vtkPlane.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTubeFilter.h>

#include "core/CMToLocalXFM.h"
#include "anatomy/SproutHatObject.h"
#include "arch/DentalArchObject.h"
#include "arch/LanguageIni.h"
#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"

namespace {

// Read from the steady clock, so the difference of two readings stays a true duration when the
// system time is changed; a single reading is no date.
long long Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Null when any link from the data to the jaw is absent, so callers test one pointer instead of
// the whole chain.
DentalArchObject* DentalArchOf(MolvraData* data, ArchType arch) {
  if (!data || !data->GetMouthObject()) return nullptr;
  ArchObject* jaw = data->GetMouthObject()->GetArchObject(arch);
  return jaw ? jaw->GetDentalArchObject() : nullptr;
}

void ToArray(const CVector3d& v, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = v[i];
}

// A copy of the upper dental-arch curve, or null (told on the console) while
// no arch is generated.
vtkSmartPointer<vtkPolyData> UpperArchLine(MolvraData* data) {
  DentalArchObject* upper = DentalArchOf(data, kUpperArch);
  if (!upper || !upper->IsDentalArchGenerated()) {
    std::cout << "Please generate dental arch line first!" << std::endl;
    return nullptr;
  }
  // The deep copy keeps slider indices tied to a fixed set of points: a later change of the arch
  // curve shows only once a new copy is taken.
  auto line = vtkSmartPointer<vtkPolyData>::New();
  line->DeepCopy(upper->GetArchCurve(false));
  return line;
}

// The ids of the upper jaw's teeth, then the lower jaw's.
std::vector<ToothID> UpperThenLowerTeeth() {
  // Held by value, so the insert below extends this copy and not the arch's own list.
  std::vector<ToothID> all = GetToothIDsOfArch(kUpperArch);
  const std::vector<ToothID>& lower = GetToothIDsOfArch(kLowerArch);
  all.insert(all.end(), lower.begin(), lower.end());
  return all;
}

}  // namespace

// OnFBClose empties these three collections without a null test, so they must exist from
// construction on. The plane and section collections are made later, which is why AddActor and
// RemoveActor do test for null.
TeethProfileFB::TeethProfileFB() {
  m_type = FB_TEETH_PROFILE;
  m_midWinActors = vtkSmartPointer<vtkActorCollection>::New();
  m_lowWinActors = vtkSmartPointer<vtkActorCollection>::New();
  m_lowWinOcclusalActors = vtkSmartPointer<vtkActorCollection>::New();
}

TeethProfileFB::~TeethProfileFB() = default;

int TeethProfileFB::ParseLanguage(const std::string& text) { return ParseLanguageIni(text); }

int TeethProfileFB::ReadLanguage(const std::string& path) { return ReadLanguageIni(path); }

int TeethProfileFB::OverbiteFontSize(int language, double scale) {
  double size = language == 0 ? 15 : 10;
  if (scale > 1 && scale <= 1.26)
    size += 2;
  else if (scale > 1.26 && scale <= 1.6)
    size += 5;
  else if (scale > 1.6 && scale <= 2.1)
    size += 10;
  return static_cast<int>(size);
}

// Falls back to the z axis while there is no mouth or no plane record, so the plane and the camera
// still get an up direction.
CVector3d TeethProfileFB::OcclusalNormal() const {
  CVector3d normal(0, 0, 1);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (mouth && mouth->GetOcclusalPlaneData()) normal = mouth->GetOcclusalPlaneData()->GetNormal();
  // A zero vector is returned as it is, since scaling it to length 1 would divide by zero.
  if (normal.Length() > 0) normal.Unit();
  return normal;
}

// Searches from the middle of the jaw's id list to its end and takes the first tooth present: with
// 16 ids it tries indices 8 to 15. The first half is not searched, so -1 does not mean an empty
// jaw.
ToothID TeethProfileFB::StartTooth(ArchType arch) const {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return -1;
  const std::vector<ToothID>& ids = GetToothIDsOfArch(arch);
  for (std::size_t i = ids.size() / 2; i < ids.size(); ++i)
    if (mouth->GetToothObject(ids[i])) return ids[i];
  return -1;
}

// Call only after StartTooth has returned an id: that result proves the data and the mouth exist,
// which are used here without a test. The point is moved onto the arch curve, while the direction
// is asked for at the tooth's own origin. On false both outputs are untouched.
bool TeethProfileFB::PlaneAtTooth(ArchType arch, ToothID id, CVector3d& point, CVector3d& direction) const {
  DentalArchObject* dentalArch = DentalArchOf(m_molvraData, arch);
  ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(id);
  if (!dentalArch || !tooth) return false;
  const CVector3d origin = tooth->GetCoordinateSystem()->GetWorldPoint(1);
  point = dentalArch->GetClosestArchPoint(origin);
  direction = dentalArch->GetArchDirectionAtPoint(origin, true);
  return true;
}

// The index found doubles as the slider value, which is how a place in space becomes a slider
// position. It is -1 without a line or with an empty one.
vtkIdType TeethProfileFB::NearestArchLinePoint(const CVector3d& point) const {
  if (!m_archLine || m_archLine->GetNumberOfPoints() == 0) return -1;
  double p[3];
  ToArray(point, p);
  return m_archLine->FindPoint(p);
}

// The block is looked up again on each call, and the cast gives null when it is absent or of
// another type; the camera then keeps its view. The occlusal normal serves as the up vector, so
// the section stands upright.
void TeethProfileFB::SetUpperSideCamera(const CVector3d& direction) {
  m_viewpointControl =
      dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
  vtkRenderer* renderer = m_renderWindowManager->GetUpRenderer();
  if (!m_viewpointControl || !renderer) {
    LOG_WARNING("no viewpoint block or upper side view: camera left as it is");
    return;
  }
  double d[3], up[3];
  ToArray(direction, d);
  ToArray(OcclusalNormal(), up);
  m_viewpointControl->SetViewDirection(d, up, true, renderer);
}

void TeethProfileFB::OnFBOpen() {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  mouth->UpdateOcclusalInterference();

  if (m_languageFilePath.empty()) {
    LOG_WARNING("no language file named: English");
    m_language = -1;
  } else {
    m_language = ReadLanguage(m_languageFilePath);
  }
  std::cout << "TeethProfileFB m_language:" << m_language << std::endl;

  m_renderWindowManager->SetWindowFourViewPort(true, 0.0);
  std::cout << "*****CMModuleTeethProfile::OpenModule" << std::endl;
  Render();

  vtkSmartPointer<vtkPolyData> line = UpperArchLine(m_molvraData);
  // Without a generated arch the opening ends here, with the four views already laid out and drawn
  // but no plane or section.
  if (!line) return;
  m_archLine = line;
  std::cout << "*****CMModuleTeethProfile::GetNumberOfPoints: " << m_archLine->GetNumberOfPoints() << std::endl;

  auto tube = vtkSmartPointer<vtkTubeFilter>::New();
  tube->SetInputData(m_archLine);
  tube->SetRadius(0.1);
  tube->SetNumberOfSides(5);
  auto archMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  archMapper->SetInputConnection(tube->GetOutputPort());
  // The actor survives a close and is reused on the next opening; only its mapper is replaced, to
  // draw the new tube.
  if (!m_archLineActor) {
    m_archLineActor = vtkSmartPointer<vtkActor>::New();
    m_archLineActor->GetProperty()->SetColor(1, 0.5, 0.5);
    m_archLineActor->VisibilityOn();
  }
  m_archLineActor->SetMapper(archMapper);
  m_renderWindowManager->GetRenderer()->AddActor(m_archLineActor);

  AddOverbiteAndOverjetActors();

  // Cleared before the search, so that a reopening without a start tooth does not inherit true
  // from the last one and let the slider move a plane that was not built.
  m_hasStart = false;
  const ToothID start = StartTooth(kUpperArch);
  CVector3d point, direction;
  if (start == -1 || !PlaneAtTooth(kUpperArch, start, point, direction)) {
    LOG_WARNING("no upper tooth from the middle of the jaw on: no profile plane");
    return;
  }
  m_hasStart = true;
  m_sliderValue = NearestArchLinePoint(point);

  m_planeActors = vtkSmartPointer<vtkActorCollection>::New();
  DisplayPlane(point, direction);
  AddActor(true);

  m_sectionActors = vtkSmartPointer<vtkActorCollection>::New();
  // Naming all teeth as moved makes AppendPiece place the two cut teeth afresh instead of taking
  // meshes cached by an earlier opening.
  std::vector<ToothID> all = UpperThenLowerTeeth();
  CutModel(point, direction, all);
  AddActor(false);
  // Must follow AddActor(false), whose ResetCamera fits the view to the new pieces; this call then
  // turns it to the cut.
  SetUpperSideCamera(direction);

  InitalSubWindowTeeth();
  ShowSubWindowTeeth(kBothArch);
  m_functionBlockManager->OnViewChange();
  Render();
}

void TeethProfileFB::OnFBClose() {
  vtkRenderer* main = m_renderWindowManager->GetRenderer();
  // The arch line is the sign that an opening got as far as adding actors. The text and image
  // props may still be null, so each is tested before removal.
  if (m_archLine) {
    if (m_archLineActor) main->RemoveActor(m_archLineActor);
    RemoveActor(true);
    RemoveActor(false);
    vtkRenderer* trans = m_renderWindowManager->GetTransRenderer();
    for (vtkProp* prop : std::initializer_list<vtkProp*>{m_InitialOverbitText, m_FinalOverbitText, m_InitialOverjetText,
                                                         m_FinalOverjetText, m_InitialOverbitImg, m_FinalOverbitImg,
                                                         m_InitialOverjetImg, m_FinalOverjetImg})
      if (prop && trans) trans->RemoveViewProp(prop);
  }
  std::cout << "*****CMModuleTeethProfile::CloseModule" << std::endl;
  // Actors leave the renderer before the list is emptied, because afterwards nothing here would
  // know which ones to remove. The list is emptied even without a renderer.
  auto empty = [](vtkActorCollection* actors, vtkRenderer* renderer) {
    actors->InitTraversal();
    while (vtkActor* actor = actors->GetNextActor())
      if (renderer) renderer->RemoveActor(actor);
    actors->RemoveAllItems();
  };
  empty(m_midWinActors, m_renderWindowManager->GetMidRenderer());
  empty(m_lowWinActors, m_renderWindowManager->GetLowRenderer());
  empty(m_lowWinOcclusalActors, m_renderWindowManager->GetLowRenderer());
  m_renderWindowManager->SetWindowFourViewPort(false, 0);
  m_functionBlockManager->OnViewChange();
  Render();
}

int TeethProfileFB::GetSliderMaxValue() { return m_archLine ? static_cast<int>(m_archLine->GetNumberOfPoints()) : 0; }

int TeethProfileFB::GetSliderValue() { return static_cast<int>(m_sliderValue); }

// The empty list says that no tooth moved, so cached meshes are only clipped at the new place.
void TeethProfileFB::OnSliderClick(int value) {
  m_sliderValue = value;
  UpdatePlaneAndCutPd({}, false);
  Render();
}

// The common path of slider, selection and tooth moves: it rebuilds plane and section at
// m_sliderValue. The moved ids tell AppendPiece which cached meshes are out of date.
void TeethProfileFB::UpdatePlaneAndCutPd(std::vector<ToothID> moved, bool refreshArch) {
  if (!m_opened || !m_archLine) return;
  if (!m_hasStart) {
    LOG_INFO("no profile plane since the last open: nothing moves");
    return;
  }
  // Comes before the range test, because a new line may have another number of points. With 200
  // points the indices 0 to 199 are valid; outside them the old plane and section stay.
  if (refreshArch) UpdateDentalArchLine();
  if (m_sliderValue >= 0 && m_sliderValue < m_archLine->GetNumberOfPoints()) {
    double p[3];
    m_archLine->GetPoint(m_sliderValue, p);
    const CVector3d point(p);
    DentalArchObject* upper = DentalArchOf(m_molvraData, kUpperArch);
    const CVector3d direction = upper ? upper->GetArchDirectionAtPoint(point, true) : CVector3d(1, 0, 0);
    // Removal has to come before DisplayPlane, which appends to the same collection: in the other
    // order the new plane would be removed with the old. The same holds for the section and
    // CutModel below.
    RemoveActor(true);
    DisplayPlane(point, direction);
    AddActor(true);
    RemoveActor(false);
    CutModel(point, direction, moved);
    AddActor(false);
    SetUpperSideCamera(direction);
  }
  Render();
}

// While no arch is generated the previous line stays in use. The refreshed curve is drawn as a
// plain line, without the tube of OnFBOpen.
void TeethProfileFB::UpdateDentalArchLine() {
  if (!m_opened || !m_archLine) return;
  vtkSmartPointer<vtkPolyData> line = UpperArchLine(m_molvraData);
  if (!line) return;
  m_archLine = line;
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(m_archLine);
  if (!m_archLineActor) m_archLineActor = vtkSmartPointer<vtkActor>::New();
  m_archLineActor->SetMapper(mapper);
  m_archLineActor->GetProperty()->SetColor(1, 0.5, 0.5);
  // Adding an actor the renderer already holds has no effect, so repeated refreshes do not stack
  // it.
  m_renderWindowManager->GetRenderer()->AddActor(m_archLineActor);
}

// An open block only resizes the three side views; a closed one sets up the whole four-view layout
// with this share.
void TeethProfileFB::SetWindowRightWidthPercent(double percent) {
  m_widthPercent = percent;
  if (m_opened)
    m_renderWindowManager->UpdateWindowViewPort(percent, {VIEWPORT_TOP, VIEWPORT_MIDDLE, VIEWPORT_BOTTOM});
  else
    m_renderWindowManager->SetWindowFourViewPort(true, percent);
}

void TeethProfileFB::SetWindowWidth(int width) { m_windowWidth = width; }

// Moves the section to the selected tooth and gives the side views a share worth 320 pixels of the
// window: at a width of 1600 that is 0.2.
void TeethProfileFB::OnToothSelect(const ToothID& id) {
  if (!m_opened || id == -1 || !m_hasStart) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ToothObject* tooth = mouth->GetToothObject(id);
  if (!tooth) return;
  // Before the panel gave the screen width the share stays as it was.
  if (m_windowWidth > 0) SetWindowRightWidthPercent(static_cast<double>(320.0f / static_cast<float>(m_windowWidth)));
  AddOverbiteAndOverjetActors();
  DentalArchObject* upper = DentalArchOf(m_molvraData, kUpperArch);
  if (!upper) return;
  const CVector3d point = upper->GetClosestArchPoint(tooth->GetCoordinateSystem()->GetWorldPoint(1));
  // From here on the selection acts like a slider move to the arch point nearest the tooth.
  m_sliderValue = NearestArchLinePoint(point);
  if (m_sliderValue != -1) UpdatePlaneAndCutPd({}, false);
}

// A share of 0.001 all but folds the side views away while keeping it above zero; plane and
// section are left in place.
void TeethProfileFB::OnCancelToothSelect() {
  if (!m_opened) return;
  SetWindowRightWidthPercent(0.001);
  AddOverbiteAndOverjetActors();
}

void TeethProfileFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (m_opened) UpdatePlaneAndCutPd(teeth, false);
}

void TeethProfileFB::OnArchVisible(const ArchType& arch) {
  if (m_opened) ShowSubWindowTeeth(arch);
}

// True handles the plane in the main view, false the section in the upper side view; RemoveActor
// uses the same pairing. Null collections occur before the first opening.
void TeethProfileFB::AddActor(bool plane) {
  vtkActorCollection* actors = plane ? m_planeActors : m_sectionActors;
  if (!actors) return;
  vtkRenderer* renderer = plane ? m_renderWindowManager->GetRenderer() : m_renderWindowManager->GetUpRenderer();
  if (!renderer) return;
  actors->InitTraversal();
  while (vtkActor* actor = actors->GetNextActor()) renderer->AddActor(actor);
  // Only the section view is refitted; doing so in the main view would throw away the user's
  // viewpoint with each move of the plane.
  if (!plane) renderer->ResetCamera();
}

void TeethProfileFB::RemoveActor(bool plane) {
  vtkActorCollection* actors = plane ? m_planeActors : m_sectionActors;
  if (!actors) return;
  vtkRenderer* renderer = plane ? m_renderWindowManager->GetRenderer() : m_renderWindowManager->GetUpRenderer();
  actors->InitTraversal();
  while (vtkActor* actor = actors->GetNextActor())
    if (renderer) renderer->RemoveActor(actor);
  // The collection itself is kept, ready for DisplayPlane or CutModel to fill again.
  actors->RemoveAllItems();
}

// The managers and data are stored first because the helpers below read them from the members. No
// plane is drawn and m_hasStart is not set.
void TeethProfileFB::OnFBOpenForMinWin(FunctionBlockManager* blocks, RenderWindowManager* view, MolvraData* data) {
  m_functionBlockManager = blocks;
  m_renderWindowManager = view;
  m_molvraData = data;
  const int exist = data->GetExistArch();
  if (exist < 0) {
    LOG_WARNING("no jaw: no profile in the side view");
    return;
  }
  // With both jaws present the upper arch leads; with one jaw, that one does. CutModel looks for a
  // tooth in both jaws either way.
  const ArchType jaw = exist == kBothArch ? kUpperArch : exist;
  DentalArchObject* dentalArch = DentalArchOf(data, jaw);
  if (!dentalArch) return;
  m_archLine = vtkSmartPointer<vtkPolyData>::New();
  m_archLine->DeepCopy(dentalArch->GetArchCurve(false));
  std::cout << "*****CMModuleTeethProfile::GetNumberOfPoints: " << m_archLine->GetNumberOfPoints() << std::endl;
  const ToothID start = StartTooth(jaw);
  CVector3d point, direction;
  if (start == -1 || !PlaneAtTooth(jaw, start, point, direction)) {
    LOG_WARNING("no start tooth in jaw ", jaw, ": no profile in the side view");
    return;
  }
  m_sliderValue = NearestArchLinePoint(point);
  m_sectionActors = vtkSmartPointer<vtkActorCollection>::New();
  std::vector<ToothID> all = UpperThenLowerTeeth();
  CutModel(point, direction, all);
  AddActor(false);
  SetUpperSideCamera(direction);
}

// Cuts again at the start tooth's present place, so the plane follows that tooth when it moves.
// The old section is removed only once a new plane is found, so a failure keeps the last picture.
void TeethProfileFB::OnTeethMoveForSubWin(const std::vector<ToothID>& moved) {
  const long long begin = Milliseconds();
  if (!m_molvraData) return;
  const int exist = m_molvraData->GetExistArch();
  if (exist < 0) {
    LOG_WARNING("no jaw: the side view keeps its profile");
    return;
  }
  const ArchType jaw = exist == kBothArch ? kUpperArch : exist;
  const ToothID start = StartTooth(jaw);
  CVector3d point, direction;
  if (start == -1 || !PlaneAtTooth(jaw, start, point, direction)) {
    LOG_WARNING("no start tooth in jaw ", jaw, ": the side view keeps its profile");
    return;
  }
  if (!m_sectionActors) m_sectionActors = vtkSmartPointer<vtkActorCollection>::New();
  RemoveActor(false);
  LOG_NOTICE(" OnTeethMoveForSubWin! before cut time:", Milliseconds() - begin);
  // CutModel takes a non-const reference, hence the copy of the caller's list.
  std::vector<ToothID> list = moved;
  CutModel(point, direction, list);
  AddActor(false);
  LOG_NOTICE(" OnTeethMoveForSubWin! time:", Milliseconds() - begin);
}

void TeethProfileFB::OnFBCloseForMinWin() { RemoveActor(false); }

void TeethProfileFB::ShowOcclusalInference() { Render(); }

void TeethProfileFB::AddOcclusalActorsToLowWin() {}

// Builds a square of side 40, spanned by the occlusal normal n and by s, which is perpendicular to
// n and the arch direction. Actors are appended, so the caller removes the former plane first.
void TeethProfileFB::DisplayPlane(CVector3d point, CVector3d direction) {
  const CVector3d n = OcclusalNormal();
  CVector3d d = direction;
  if (d.Length() > 0) d.Unit();
  CVector3d s = d.CrossVector(n);
  if (s.Length() > 0) s.Unit();
  // The arch point lies halfway along n but off centre along s: the square reaches 20 to either
  // side along n, and 26 against s but 14 with it.
  const CVector3d o = point - n * (0.5 * 40) - s * (0.65 * 40);
  const CVector3d a = o + n * 40, b = o + s * 40, c = o + n * 40 + s * 40;

  auto source = vtkSmartPointer<vtkPlaneSource>::New();
  source->SetOrigin(o[0], o[1], o[2]);
  source->SetPoint1(a[0], a[1], a[2]);
  source->SetPoint2(b[0], b[1], b[2]);
  source->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(source->GetOutputPort());
  m_planeActor = vtkSmartPointer<vtkActor>::New();
  m_planeActor->SetMapper(mapper);
  m_planeActor->GetProperty()->SetColor(0.8, 0.8, 0.8);
  m_planeActor->GetProperty()->SetOpacity(0.7);
  if (!m_planeActors) m_planeActors = vtkSmartPointer<vtkActorCollection>::New();
  m_planeActors->AddItem(m_planeActor);

  auto points = vtkSmartPointer<vtkPoints>::New();
  // Corners go in round the edge as o, a, c, b, so joining neighbours gives the sides 0-1, 1-2 and
  // 2-3, and 0-3 closes the outline without a diagonal.
  for (const CVector3d& p : {o, a, c, b}) points->InsertNextPoint(p[0], p[1], p[2]);
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  for (vtkIdType i = 0; i < 3; ++i) {
    const vtkIdType ids[2] = {i, i + 1};
    lines->InsertNextCell(2, ids);
  }
  const vtkIdType closing[2] = {0, 3};
  lines->InsertNextCell(2, closing);
  auto outline = vtkSmartPointer<vtkPolyData>::New();
  outline->SetPoints(points);
  outline->SetLines(lines);
  outline->BuildCells();
  outline->BuildLinks();
  auto outlineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  outlineMapper->SetInputData(outline);
  m_planeOutlineActor = vtkSmartPointer<vtkActor>::New();
  m_planeOutlineActor->SetMapper(outlineMapper);
  m_planeOutlineActor->GetProperty()->SetColor(0, 0, 0);
  m_planeActors->AddItem(m_planeOutlineActor);
}

// Picks the tooth whose centre is nearest to the plane among those whose projection lies within 20
// of the point. A tooth 0.5 from the plane but 25 along it is passed over for one at 2 and 6. On a
// tie the earlier id stays; -1 means none qualified.
ToothID TeethProfileFB::FindClosestToothId(ArchType arch, CVector3d point, CVector3d direction) {
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(point[0], point[1], point[2]);
  plane->SetNormal(direction[0], direction[1], direction[2]);
  double normal[3];
  plane->GetNormal(normal);
  float best = 1000.0f;
  ToothID result = -1;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    const CVector3d local = tooth->GetCoordinateSystem()->GetPoint(1);
    double c[3];
    ToArray(local, c);
    // The actor's transform brings the point to where the tooth is shown, the same placement
    // AppendPiece gives the mesh; without one the point is used as it is.
    if (vtkLinearTransform* shown = tooth->GetToothActor()->GetUserTransform()) shown->TransformPoint(c, c);
    double p[3];
    plane->ProjectPoint(c, p);
    const float m = static_cast<float>(std::sqrt(vtkMath::Distance2BetweenPoints(p, c)));
    const double origin[3] = {point[0], point[1], point[2]};
    const float u = static_cast<float>(std::sqrt(vtkMath::Distance2BetweenPoints(p, origin)));
    // The limit along the plane matters because a plane has no end: it also passes close to teeth
    // on the other side of the arch.
    if (m < best && u < 20.0f) {
      best = m;
      result = id;
    }
  }
  return result;
}

// A pulled-out tooth still counts while it is marked valid; a null tooth does not.
bool TeethProfileFB::Eligible(ToothObject* tooth) const {
  return tooth && (!tooth->GetIsPullOut() || tooth->GetIsValid());
}

// Places, cleans and clips one tooth and appends its actor to the section. An ineligible tooth
// still adds an actor, with an empty mesh.
void TeethProfileFB::AppendPiece(ToothID id, std::vector<ToothID>& moved, const CVector3d& point,
                                 const CVector3d& direction, const double backColour[3]) {
  const long long begin = Milliseconds();
  ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(id);
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  if (Eligible(tooth)) {
    const bool named = std::find(moved.begin(), moved.end(), id) != moved.end();
    // The costly copy and transform run only for a tooth named as moved or not yet cached. A
    // caller that moves a tooth must therefore name it, or the cut shows its former place.
    if (named || m_sectionSources.find(id) == m_sectionSources.end()) {
      auto mesh = vtkSmartPointer<vtkPolyData>::New();
      mesh->DeepCopy(tooth->GetToothPolyData());
      // Dropping the scalars makes the mapper use the actor's colour instead of colours per
      // vertex. It works on the copy, so the tooth's own mesh keeps them.
      mesh->GetPointData()->SetScalars(nullptr);
      mesh->Modified();
      auto place = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
      place->SetInputData(mesh);
      // A new transform is the identity, so a tooth whose actor has no transform stays where its
      // mesh is.
      auto transform = vtkSmartPointer<vtkTransform>::New();
      if (vtkLinearTransform* shown = tooth->GetToothActor()->GetUserTransform())
        transform->SetMatrix(shown->GetMatrix());
      place->SetTransform(transform);
      place->Update();
      auto placed = vtkSmartPointer<vtkPolyData>::New();
      placed->DeepCopy(place->GetOutput());
      m_sectionSources[id] = placed;
    }
    append->AddInputData(m_sectionSources[id]);
  }
  auto piece = vtkSmartPointer<vtkPolyData>::New();
  // With no input connected the filter has nothing to append, so the piece stays empty and the
  // pipeline is not run.
  if (append->GetNumberOfInputConnections(0) > 0) {
    append->Update();
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    clean->SetInputConnection(append->GetOutputPort());
    clean->PointMergingOn();
    clean->Update();
    auto cleaned = vtkSmartPointer<vtkPolyData>::New();
    cleaned->DeepCopy(clean->GetOutput());
    auto plane = vtkSmartPointer<vtkPlane>::New();
    plane->SetOrigin(point[0], point[1], point[2]);
    plane->SetNormal(direction[0], direction[1], direction[2]);
    // By default the clip keeps the side the plane's normal points to, so reversing the direction
    // would show the other half of the tooth.
    auto clip = vtkSmartPointer<vtkClipPolyData>::New();
    clip->SetInputData(cleaned);
    clip->SetClipFunction(plane);
    clip->Update();
    piece->DeepCopy(clip->GetOutput());
  }
  LOG_NOTICE(" OcclusalInterferenceFB append! time:", Milliseconds() - begin);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(piece);
  mapper->Update();
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  // Clipping leaves an open shell whose inner faces show through the cut. Full ambient and no
  // diffuse or specular light paint them in one flat colour, which reads as a filled section.
  auto back = vtkSmartPointer<vtkProperty>::New();
  back->SetAmbient(1);
  back->SetDiffuse(0);
  back->SetSpecular(0);
  back->SetAmbientColor(backColour[0], backColour[1], backColour[2]);
  actor->SetBackfaceProperty(back);
  if (!m_sectionActors) m_sectionActors = vtkSmartPointer<vtkActorCollection>::New();
  m_sectionActors->AddItem(actor);
  LOG_NOTICE("  cut profile!", Milliseconds() - begin);
}

// Cuts at most one tooth per jaw and records their ids in m_cutTeeth, -1 where none is near. New
// actors are appended, so the section must be emptied beforehand.
void TeethProfileFB::CutModel(CVector3d point, CVector3d direction, std::vector<ToothID>& moved) {
  const long long begin = Milliseconds();
  m_cutTeeth[0] = FindClosestToothId(kUpperArch, point, direction);
  if (m_cutTeeth[0] != -1) {
    const double colour[3] = {0, 0.78, 0.55};
    AppendPiece(m_cutTeeth[0], moved, point, direction, colour);
  }
  m_cutTeeth[1] = FindClosestToothId(kLowerArch, point, direction);
  // The range of lower ids also shuts out -1, so a jaw without a near tooth adds nothing.
  if (m_cutTeeth[1] >= 17 && m_cutTeeth[1] <= 32) {
    const double colour[3] = {1, 0.92, 0.8};
    AppendPiece(m_cutTeeth[1], moved, point, direction, colour);
  }
  LOG_NOTICE(" CutModel! ", Milliseconds() - begin);
}
