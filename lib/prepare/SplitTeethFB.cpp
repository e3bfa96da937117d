/*
 * Collects one seed point per tooth on a jaw surface, keeps a cutting line for each seed, and
 * moves both between the scene and the case folder. Clicks, detected points and seed files all end
 * in the same add or insert routines, and finishing the picking derives reference points and
 * writes the seed file. Seeds and cutting line records are two parallel lists per jaw joined only
 * by index, so an insertion, deletion or sort has to touch both. The operate step decides what the
 * mouse does: place seeds in the picking steps, drag control spheres in the line steps. Outdated
 * lines are left out when seeds are written, and reference points block new seeds until they are
 * cleared.
 */
#include "prepare/SplitTeethFB.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <vtkCellPicker.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTubeFilter.h>

#include "core/ArchObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ViewpointControlFB.h"
#include "korvel/CCommonMethod.h"
#include "prepare/SeedFileFormat.h"
#include "prepare/SeedObject.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMarkerRadius = 0.4;
constexpr double kControlSphereRadius = 0.3;
constexpr int kClickTolerancePixels = 5;
// A seed file of 16 seeds whose lines have 1000 spheres each is below this.
constexpr std::uintmax_t kMaxSeedFileBytes = 12 + 16 * 28 + 16 * (8 + 1000 * 24);

// Of each pair the smaller step belongs to the upper jaw and the larger to the lower one: EditSeed
// sets 3 or 9, and OnFBExit records the upper jaw at 5 and the lower at 11.
bool PickingStep(OperateStep step) { return step == 3 || step == 9; }
bool LineStep(OperateStep step) { return step == 5 || step == 11; }
// Tooth ids run through both jaws in blocks of 16: arch 0 has 1 to 16, arch 1 has 17 to 32.
int JawLow(ArchType arch) { return 16 * arch + 1; }
int JawHigh(ArchType arch) { return 16 * arch + 16; }

// Drops the height, so directions along the arch are worked out in the x-z plane only.
CVector3d Flat(const CVector3d& p) { return CVector3d(p[0], 0, p[2]); }

// Whole file, or false when it cannot be opened or is larger than limit.
bool ReadBounded(const std::string& path, std::uintmax_t limit, std::string& bytes) {
  std::error_code ec;
  const fs::path file = fs::u8path(path);
  if (!fs::is_regular_file(file, ec)) return false;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > limit) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string read(static_cast<std::size_t>(size), '\0');
  in.read(read.data(), static_cast<std::streamsize>(size));
  // A file that came up short or grew after its size was taken is refused. The caller's string is
  // assigned only after this test, so it is unchanged whenever the result is false.
  if (static_cast<std::uintmax_t>(in.gcount()) != size || in.peek() != std::char_traits<char>::eof()) return false;
  bytes = std::move(read);
  return true;
}

// The result is that of Commit, so callers learn of a failed write only through the return value;
// here they log it and carry on.
bool WriteThrough(const std::string& path, const std::string& bytes) {
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return writer.Commit();
}

}  // namespace

SplitTeethFB::SplitTeethFB() : m_spherePicker(vtkSmartPointer<vtkCellPicker>::New()) { m_type = FB_SPLIT_TEETH; }

SplitTeethFB::~SplitTeethFB() = default;

// Null for an arch that is not a single jaw, and also while no case data is set. Callers either
// test the pointer or have checked both conditions themselves, as PickSeedPoint does.
SeedObject* SplitTeethFB::Seeds(ArchType arch) {
  if (!IsJaw(arch) || !m_molvraData) return nullptr;
  return m_molvraData->GetSeedObject(arch);
}

ArchObject* SplitTeethFB::Jaw(ArchType arch) {
  if (!IsJaw(arch) || !m_molvraData) return nullptr;
  return m_molvraData->GetMouthObject()->GetArchObject(arch);
}

vtkRenderer* SplitTeethFB::MainRenderer() const {
  return m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
}

// Without a manager the step is 0, which is neither a picking nor a line step, so the mouse
// handlers do nothing with seeds or spheres.
OperateStep SplitTeethFB::Step() const { return m_functionBlockManager ? m_functionBlockManager->GetOperateStep() : 0; }

std::string SplitTeethFB::WorkFolder() const { return m_molvraData ? m_molvraData->GetWorkPath(true) : std::string(); }

// An empty result means there is no place for the file, and the writers stop on it. The work
// folder is joined without a separator, so it has to end in one.
std::string SplitTeethFB::SeedFilePath(ArchType arch) const {
  if (!IsJaw(arch) || WorkFolder().empty()) return std::string();
  return WorkFolder() + (arch == kUpperArch ? "UserDataInfo/UpArch.rttsd" : "UserDataInfo/DownArch.rttsd");
}

std::string SplitTeethFB::LineRecordPath(ArchType arch) const {
  if (!IsJaw(arch) || WorkFolder().empty()) return std::string();
  return WorkFolder() + "record/linePoints" + std::to_string(arch) + ".txt";
}

// Lifecycle.

void SplitTeethFB::OnFBOpen() {
  // Without case data the jaw chosen earlier stays in force.
  if (m_molvraData) m_arch = m_molvraData->GetVisibleArch();
}

// Closing only hides things: seeds, lines and caches stay in memory for the next opening. Freeing
// them is left to OnFBExit.
void SplitTeethFB::OnFBClose() {
  if (!IsJaw(m_arch)) return;
  SetSeedActorsVisible(m_arch, false);
  SetCuttingLineVisible(false, false, false);
  SetTeethActorVisible(m_arch, false);
  if (ArchObject* jaw = Jaw(m_arch)) jaw->GetArchActor()->VisibilityOff();
}

void SplitTeethFB::OnFBExit() {
  // Recording has to come before the clearing below, because it reads the seeds and the positions
  // of the control spheres. After ClearAllSeeds it would find no seeds and write nothing.
  if (Step() == 5) RecordSeedAndCuttingline(kUpperArch);
  if (Step() == 11) RecordSeedAndCuttingline(kLowerArch);
  ClearAllSeeds(kUpperArch);
  ClearAllSeeds(kLowerArch);
  // The last run's and the last trace's caches hold the closed case's jaw,
  // its graph and a locator over it.
  for (int k = 0; k < 2; ++k) {
    m_segmentationCache[k].reset();
    m_lastTrace[k] = LineTrace();
    m_traceCache[k].reset();
    m_surfaceLocator[k] = nullptr;
    m_surfaceLocatorJaw[k] = nullptr;
    m_surfaceLocatorTime[k] = 0;
    m_linksJaw[k] = nullptr;
    m_linksTime[k] = 0;
    m_patchGrid[k].reset();
  }
}

// Makes the folder that RecordCuttingline later writes into, as that method does not create it. A
// failure is only logged, and the jaw is switched all the same.
void SplitTeethFB::SetSplitArch(ArchType arch) {
  if (!WorkFolder().empty()) {
    std::error_code ec;
    fs::create_directories(fs::u8path(WorkFolder() + "record/"), ec);
    if (ec) LOG_WARNING("cannot make the record folder: ", ec.message());
  }
  if (m_molvraData) m_molvraData->SetVisbleArch(arch);
  m_arch = arch;
}

void SplitTeethFB::SetSplitUpper() { SetSplitArch(kUpperArch); }
void SplitTeethFB::SetSplitLower() { SetSplitArch(kLowerArch); }

// Mouse.

bool SplitTeethFB::MousePress(MouseEvent button) {
  if (!m_opened || !m_renderWindowManager || !m_renderWindowManager->GetRenderWindowInteractor()) return false;
  const int* at = m_renderWindowManager->GetRenderWindowInteractor()->GetEventPosition();
  // Stored before the button and step are tested, because MouseRelease measures the travel from
  // here in the picking steps too.
  m_pressPosition[0] = at[0];
  m_pressPosition[1] = at[1];
  if (button != MOUSE_LEFT || !LineStep(Step()) || !MainRenderer()) return false;
  // Only a control sphere under the cursor selects; the camera then holds still.
  m_spherePicker->Pick(at[0], at[1], 0, MainRenderer());
  vtkSmartPointer<vtkActor> hit = m_spherePicker->GetActor();
  // Both start at -1, and a line that is still negative after the lookup means no control sphere
  // was hit.
  int line = -1, index = -1;
  GetSphereIndex(hit, line, index);
  if (line < 0) return false;
  SelectBoundarySphere(hit);
  EnableCameraRotate(false);
  // The later blocks still get the press; the drag itself holds the camera.
  return false;
}

bool SplitTeethFB::MousePressMove(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || !LineStep(Step()) || m_selectedLine < 0 || !m_molvraData ||
      !m_renderWindowManager || !m_renderWindowManager->GetRenderWindowInteractor() || !MainRenderer())
    return false;
  ArchObject* jaw = Jaw(m_arch);
  if (!jaw) return false;
  const int* at = m_renderWindowManager->GetRenderWindowInteractor()->GetEventPosition();
  vtkNew<vtkCellPicker> picker;
  picker->SetTolerance(0.0005);
  // Restricting the pick to the jaw actor keeps the control spheres and tubes lying on the surface
  // from being hit in its place.
  picker->PickFromListOn();
  picker->AddPickList(jaw->GetArchActor());
  // When the cursor leaves the jaw the sphere stays at its last place, but the event still counts
  // as handled because the drag is going on.
  if (!picker->Pick(at[0], at[1], 0, MainRenderer()) || picker->GetActor() != jaw->GetArchActor()) return true;
  UpdataBoundarySpherePos(CVector3d(picker->GetPickPosition()));
  return true;
}

bool SplitTeethFB::MouseRelease(MouseEvent button) {
  if (!m_opened || !m_renderWindowManager || !m_renderWindowManager->GetRenderWindowInteractor()) return false;
  if (button != MOUSE_LEFT) return false;
  const int* at = m_renderWindowManager->GetRenderWindowInteractor()->GetEventPosition();
  const double dx = at[0] - m_pressPosition[0], dy = at[1] - m_pressPosition[1];
  const double d = std::sqrt(dx * dx + dy * dy);
  // Only a release close to the press is a click; a longer way is a camera drag. An offset of (3,
  // 3) gives about 4.24 pixels and places a seed, while (3, 4) gives exactly 5 and does not.
  if (PickingStep(Step()) && d < kClickTolerancePixels) return PickSeedPoint(at[0], at[1]);
  // Ends a drag and gives back the camera rotation that MousePress switched off. This runs on
  // every left release in a line step, whether or not a sphere was held.
  if (LineStep(Step())) {
    SelectBoundarySphere(nullptr);
    m_selectedSphere = nullptr;
    EnableCameraRotate(true);
    return true;
  }
  m_selectedSphere = nullptr;
  return false;
}

// Seeds.

vtkSmartPointer<vtkActor> SplitTeethFB::MakeSeedMarker(double x, double y, double z) {
  vtkNew<vtkSphereSource> source;
  // The centre is built into the geometry and the actor itself stays at the origin, so the actor's
  // position does not tell where the seed is; use the seedPoint of its SeedInfo. Control spheres
  // work the other way round.
  source->SetCenter(x, y, z);
  source->SetRadius(kMarkerRadius);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(source->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(1, 0, 0);
  actor->VisibilityOn();
  // Without a renderer the marker is still made, and SetSeedActorsVisible can add it later.
  if (MainRenderer()) MainRenderer()->AddActor(actor);
  return actor;
}

bool SplitTeethFB::PickSeedPoint(int x, int y) {
  if (!PickingStep(Step()) || !IsJaw(m_arch) || !m_molvraData || !MainRenderer()) return false;
  vtkCellPicker* picker = m_molvraData->GetMouthObject()->GetArchPicker();
  if (!picker || !picker->Pick(x, y, 0, MainRenderer()) || picker->GetCellId() < 0) return false;
  // Only the block's own jaw takes seeds.
  if (ArchObject* jaw = Jaw(m_arch); jaw && picker->GetActor() != jaw->GetArchActor()) return false;
  const CVector3d p(picker->GetPickPosition());
  SeedObject* seeds = Seeds(m_arch);
  if (seeds->GetSeedCount() == 0) {
    // Insertion needs seeds to go between, so the first seed of an empty jaw falls back to plain
    // appending.
    m_insertMode = false;
    AddToothSeedPoint(m_arch, -1, p[0], p[1], p[2]);
  } else if (m_insertMode) {
    InsertToothSeedPoint(m_arch, p[0], p[1], p[2]);
  } else {
    AddToothSeedPoint(m_arch, -1, p[0], p[1], p[2]);
  }
  // The existing lines no longer match the seeds. With this flag set, RecordSeedAndCuttingline
  // writes the seeds without lines and OnFinishPickSeedPoint knows that it has to record.
  seeds->SetLinesOutdated(true);
  Render();
  return true;
}

bool SplitTeethFB::AddToothSeedPoint(ArchType arch, ToothID id, double x, double y, double z) {
  SeedObject* seeds = Seeds(arch);
  // Reference points are derived from a finished set of seeds, so while any exist the set is
  // closed. EditSeed clears them to open it again.
  if (!seeds || seeds->GetReferencePointCount() > 0 || seeds->GetSeedCount() >= kMaxSeedsPerJaw) return false;
  SeedInfo seed;
  // An id below 1 asks for the next one by count: in arch 1 with three seeds present, 16 + 3 + 1
  // gives 20.
  seed.toothId = id >= 1 ? id : 16 * arch + seeds->GetSeedCount() + 1;
  seed.toothType = 0;
  seed.seedPoint = CVector3d(x, y, z);
  seed.sphereActor = MakeSeedMarker(x, y, z);
  seeds->AddSeed(seed);
  // An empty record keeps the two lists the same length, so that index i means the same tooth in
  // both.
  m_cuttingLines[arch].emplace_back();
  return true;
}

// Chooses where a new seed goes and which id it gets. Needs at least two seeds, since the guide
// curve reads the neighbour of each end. It may renumber existing seeds through
// MakeRoomForInsertion, so it is not a mere query.
void SplitTeethFB::PlanInsertion(ArchType arch, const CVector3d& q, int& position, int& id) {
  SeedObject* seeds = Seeds(arch);
  const int n = seeds->GetSeedCount();
  auto idOf = [seeds](int k) { return seeds->GetSeed(k).toothId; };

  // Guide curve along the arch in the plane y = 0, one step beyond each end.
  std::vector<CVector3d> guide(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) guide[k] = Flat(seeds->GetSeed(k).seedPoint);
  // Weights of 1/4, 1/2 and 1/4 smooth out single seeds that lie off the arch. It works in place,
  // so each point uses its already smoothed predecessor; the first two points and the last keep
  // their positions.
  if (n > 3)
    for (int k = 2; k <= n - 2; ++k) guide[k] = (guide[k - 1] + guide[k] * 2 + guide[k + 1]) / 4;
  vtkNew<vtkPoints> through;
  // The added point lies 10 units beyond the first seed, in line with the first two. With its
  // counterpart at the other end, a click outside the row still meets a stretch of curve with a
  // usable direction.
  through->InsertNextPoint((guide[0] + (guide[0] - guide[1]).UnitVector() * 10).Data());
  for (const CVector3d& p : guide) through->InsertNextPoint(p.Data());
  through->InsertNextPoint((guide[n - 1] + (guide[n - 1] - guide[n - 2]).UnitVector() * 10).Data());
  vtkSmartPointer<vtkPolyData> spline = CCommonMethod::CreateSpline(through, 500, false);
  CVector3d tangent(1, 0, 0);
  if (spline && spline->GetNumberOfPoints() > 1) {
    vtkNew<vtkPointLocator> locator;
    locator->SetDataSet(spline);
    locator->BuildLocator();
    // The height of q does not matter here: the curve runs through points with y = 0, so it adds
    // the same amount to every squared distance.
    const vtkIdType k = locator->FindClosestPoint(q.Data());
    const vtkIdType last = spline->GetNumberOfPoints() - 1;
    // The tangent is taken across the two neighbours of the closest point; at an end the point
    // itself stands in for the missing one. It runs from lower to higher seed positions, which the
    // test in after relies on.
    const CVector3d a(spline->GetPoint(k > 0 ? k - 1 : k));
    const CVector3d b(spline->GetPoint(k < last ? k + 1 : k));
    tangent = (b - a).UnitVector();
  }

  int nearest = 0;
  // Seeds 1000 units away or more are not considered, and if none is nearer the first seed is
  // used.
  double bound = 1000;
  for (int k = 0; k < n; ++k) {
    const double d = (seeds->GetSeed(k).seedPoint - q).Length();
    if (d < bound) {
      bound = d;
      nearest = k;
    }
  }
  // The plane goes through q across the arch. A negative distance puts seed s on the near side, so
  // q follows it.
  auto after = [&](int s) {
    return CCommonMethod::DistanceOfPointToPlane(seeds->GetSeed(s).seedPoint, q, tangent) < 0;
  };

  // lower: position of the lower neighbour (-1 before the first seed).
  int lower;
  const int j = nearest;
  // Between two seeds a gap in the numbering on just one side of the nearest seed outweighs
  // geometry. With ids 3, 5, 6 and the nearest being 5, the new seed becomes 4 before it; with 3,
  // 4, 6 and the nearest being 4, it becomes 5 after it. Gaps on both sides or on neither leave
  // the choice to the plane test.
  if (j > 0 && j < n - 1) {
    if (idOf(j - 1) + 1 < idOf(j) && idOf(j) + 1 == idOf(j + 1))
      lower = j - 1;
    else if (idOf(j - 1) + 1 == idOf(j) && idOf(j) + 1 < idOf(j + 1))
      lower = j;
    else
      lower = after(j) ? j : j - 1;
    id = idOf(lower) + 1;
  } else if (j == 0) {
    lower = after(0) ? 0 : -1;
    // In front of the first seed the id counts down, so it can fall below the jaw's range: a first
    // id of 1 yields 0, which MakeRoomForInsertion then deals with.
    id = lower == 0 ? idOf(0) + 1 : idOf(0) - 1;
  } else {
    lower = after(n - 1) ? n - 1 : n - 2;
    id = idOf(lower) + 1;
  }
  position = lower + 1;
  MakeRoomForInsertion(arch, lower, position, id);
}

void SplitTeethFB::MakeRoomForInsertion(ArchType arch, int lower, int position, int& id) {
  SeedObject* seeds = Seeds(arch);
  const int n = seeds->GetSeedCount();
  auto idOf = [seeds](int k) { return seeds->GetSeed(k).toothId; };
  // lower is -1 in front of the first seed and position is n behind the last, so each side is
  // tested for existence before its id is read.
  const bool lowerTaken = lower >= 0 && id == idOf(lower);
  const bool upperTaken = position < n && id == idOf(position);
  const bool outside = id < JawLow(arch) || id > JawHigh(arch);
  if (!lowerTaken && !upperTaken && !outside) return;

  // There is room below if the first seed can still move down within the jaw's range, or if there
  // is a gap in the ids somewhere up to the lower neighbour.
  bool roomBelow = lower >= 0 && idOf(0) > JawLow(arch);
  for (int k = lower; k >= 1 && !roomBelow; --k) roomBelow = idOf(k) - idOf(k - 1) > 1;
  // The gap below the last seed does not count as room above.
  bool roomAbove = position < n && idOf(n - 1) < JawHigh(arch);
  for (int k = std::max(position, 1); k <= n - 2 && !roomAbove; ++k) roomAbove = idOf(k) - idOf(k - 1) > 1;

  // Moves ids down from the lower neighbour until one no longer collides. For ids 2, 4, 5, 6 and a
  // seed between 5 and 6, 5 becomes 4, then 4 becomes 3, which is above 2, so it stops. The new
  // seed gets 5.
  auto shiftDown = [&]() {
    for (int k = lower; k >= 0; --k) {
      seeds->SetToothId(k, idOf(k) - 1);
      if (k > 0 && idOf(k) > idOf(k - 1)) break;
    }
    id = idOf(lower) + 1;
  };
  // The mirror image towards higher ids. For 10, 11, 13, 14 and a seed between 10 and 11, 11
  // becomes 12, which is still below 13, so it stops. The new seed gets 11.
  auto shiftUp = [&]() {
    for (int k = position; k <= n - 1; ++k) {
      seeds->SetToothId(k, idOf(k) + 1);
      if (k < n - 1 && idOf(k) < idOf(k + 1)) break;
    }
    id = idOf(position) - 1;
  };
  // Beyond an end only one side can give room.
  if (id < JawLow(arch)) {
    // For ids 1, 2, 4 in arch 0 and a seed in front, the planned id is 0. 1 becomes 2, 2 becomes
    // 3, and the new seed gets 1.
    if (roomAbove) shiftUp();
    return;
  }
  if (id > JawHigh(arch)) {
    if (roomBelow) shiftDown();
    return;
  }
  // Ids in odd quadrants prefer to push towards lower ids, those in even quadrants towards higher
  // ones. The other side is used only when the preferred one has no room, and with room on neither
  // side nothing moves.
  const bool belowFirst = GetToothQuadrant(id) % 2 == 1;
  if (belowFirst ? roomBelow : roomAbove)
    belowFirst ? shiftDown() : shiftUp();
  else if (belowFirst ? roomAbove : roomBelow)
    belowFirst ? shiftUp() : shiftDown();
}

bool SplitTeethFB::InsertToothSeedPoint(ArchType arch, double x, double y, double z) {
  SeedObject* seeds = Seeds(arch);
  if (!seeds || seeds->GetReferencePointCount() > 0 || seeds->GetSeedCount() >= kMaxSeedsPerJaw) return false;
  const int n = seeds->GetSeedCount();
  int position = n, id = 16 * arch + n + 1;
  if (n == 1) {
    // One seed gives no direction along the arch: append next to it.
    const int only = seeds->GetSeed(0).toothId;
    id = only < JawHigh(arch) ? only + 1 : only - 1;
  } else if (n >= 2) {
    PlanInsertion(arch, CVector3d(x, y, z), position, id);
  }
  SeedInfo seed;
  seed.toothId = id;
  seed.toothType = 0;
  seed.seedPoint = CVector3d(x, y, z);
  seed.sphereActor = MakeSeedMarker(x, y, z);
  seeds->InsertSeed(position, seed);
  // Goes in at the same position as the seed; otherwise each line behind it would belong to the
  // wrong tooth.
  m_cuttingLines[arch].insert(m_cuttingLines[arch].begin() + position, CuttingLineInfo());
  seeds->SetLinesOutdated(true);
  seeds->SetIdsProvisional(false);
  m_linesReady[arch] = false;
  Render();
  return true;
}

// Spheres have to leave both the renderer and the picker's list, or a released sphere could still
// be drawn or picked. The final assignment empties the whole record, including what the
// segmentation stored there, so a caller that wants to keep that has to copy it first.
void SplitTeethFB::ReleaseCuttingLine(CuttingLineInfo& record) {
  if (vtkRenderer* renderer = MainRenderer()) {
    if (record.lineActor) renderer->RemoveActor(record.lineActor);
    for (auto& sphere : record.controlSpheres) renderer->RemoveActor(sphere);
  }
  for (auto& sphere : record.controlSpheres) m_spherePicker->DeletePickList(sphere);
  record = CuttingLineInfo();
}

void SplitTeethFB::DeleteSeed(ArchType arch, int i) {
  SeedObject* seeds = Seeds(arch);
  if (!seeds || i < 0 || i >= seeds->GetSeedCount()) return;
  // The marker is taken out first, because after RemoveSeed the index i no longer means this seed.
  if (MainRenderer() && seeds->GetSeed(i).sphereActor) MainRenderer()->RemoveActor(seeds->GetSeed(i).sphereActor);
  seeds->RemoveSeed(i);
  seeds->SetLinesOutdated(true);
  std::vector<CuttingLineInfo>& lines = m_cuttingLines[arch];
  if (i < static_cast<int>(lines.size())) {
    ReleaseCuttingLine(lines[static_cast<std::size_t>(i)]);
    lines.erase(lines.begin() + i);
  }
  Render();
}

void SplitTeethFB::ClearAllSeeds(ArchType arch) {
  // -1 stands for the jaw the block is working on.
  if (arch == -1) arch = m_arch;
  SeedObject* seeds = Seeds(arch);
  if (!seeds) return;
  // Markers and line actors leave the scene while the lists still hold them; once those are
  // cleared there is no handle left to remove them by.
  for (int i = 0; i < seeds->GetSeedCount(); ++i)
    if (MainRenderer() && seeds->GetSeed(i).sphereActor) MainRenderer()->RemoveActor(seeds->GetSeed(i).sphereActor);
  for (CuttingLineInfo& record : m_cuttingLines[arch]) ReleaseCuttingLine(record);
  seeds->Clear();
  m_cuttingLines[arch].clear();
  seeds->SetIdsProvisional(true);
  seeds->SetPickFinished(false);
  m_insertMode = false;
  m_linesReady[arch] = false;
  Render();
}

void SplitTeethFB::EditSeed() {
  SeedObject* seeds = Seeds(m_arch);
  if (!seeds) return;
  if (m_functionBlockManager) m_functionBlockManager->SetOperateStep(m_arch == kLowerArch ? 9 : 3);
  seeds->SetPickFinished(false);
  // AddToothSeedPoint and InsertToothSeedPoint refuse while reference points exist, so without
  // this no further click would place a seed.
  seeds->ClearReferencePoints();
  // From now on clicks go between existing seeds through PlanInsertion and are no longer appended
  // at the end.
  m_insertMode = true;
}

void SplitTeethFB::OnFinishPickSeedPoint(ArchType arch) {
  SeedObject* seeds = Seeds(arch);
  if (!seeds) return;
  // Does nothing when picking is already finished, or when the lines are current and the full set
  // of six reference points, two for each of three bases, is there.
  if (seeds->GetPickFinished() || (!seeds->GetLinesOutdated() && seeds->GetReferencePointCount() > 5)) return;
  const int n = seeds->GetSeedCount();
  if (n > 1) {
    if (m_functionBlockManager) m_functionBlockManager->SetUpdatedOperateStep(arch, Step());
    const int b = n / 2;
    auto at = [seeds](int k) { return seeds->GetSeed(k).seedPoint; };
    const CVector3d a = (at(0) - at(b)).UnitVector();
    const CVector3d c = (at(n - 1) - at(b)).UnitVector();
    // Normal of the plane through the first, middle and last seeds. Its direction depends on the
    // order of the seeds along the arch.
    const CVector3d normal = a.CrossVector(c).UnitVector();
    struct Base {
      CVector3d point, direction;
      double first, second;
    };
    // At both ends two points lie 10 units to either side, square to the direction of the row. In
    // the middle one point stays at the base and the other lies 15 units from it towards the
    // vertical axis through the origin.
    const Base bases[3] = {
        {at(0), normal.CrossVector((at(1) - at(0)).UnitVector()).UnitVector(), 10, 10},
        {at(b), Flat(at(b)).UnitVector(), 0, 15},
        {at(n - 1), normal.CrossVector((at(n - 1) - at(n - 2)).UnitVector()).UnitVector(), 10, 10},
    };
    seeds->ClearReferencePoints();
    for (const Base& base : bases) {
      const CVector3d o = base.point - normal * 13;
      for (const CVector3d& p : {o + base.direction * base.first, o - base.direction * base.second}) {
        SeedInfo reference;
        reference.toothId = -1;
        reference.toothType = -1;
        // Starts as the raw point, so that a failed snap still leaves a usable reference point and
        // the count stays at six.
        CVector3d snapped = p;
        SnapToJaw(arch, p, snapped);
        reference.seedPoint = snapped;
        seeds->AddReferencePoint(reference);
      }
    }
    seeds->SetPickFinished(true);
    m_insertMode = false;
  }
  // Outside the block above, so a single seed is recorded too. Because the lines are outdated
  // here, the file gets seeds only.
  if (seeds->GetLinesOutdated()) RecordSeedAndCuttingline(arch);
}

bool SplitTeethFB::SnapToJaw(ArchType arch, const CVector3d& point, CVector3d& snapped) {
  ArchObject* jaw = Jaw(arch);
  if (!jaw || !jaw->GetArchPolyData() || jaw->GetArchPolyData()->GetNumberOfPoints() == 0) return false;
  vtkPointLocator* locator = jaw->GetPointLocator();
  if (!locator) return false;
  // This finds the nearest vertex of the mesh, not the nearest point on a triangle. On every
  // failing path snapped is left as the caller passed it.
  const vtkIdType id = locator->FindClosestPoint(point.Data());
  if (id < 0) return false;
  snapped = CVector3d(jaw->GetArchPolyData()->GetPoint(id));
  return true;
}

// Replaces the jaw's seeds with detected ones, keyed by FDI number as text. An empty map leaves
// the present seeds alone, but the flags are still set and the finishing step still runs.
void SplitTeethFB::SetPredictionSeedPointFromAI(ArchType arch, std::map<std::string, CVector3d> predictions,
                                                bool success) {
  SeedObject* seeds = Seeds(arch);
  if (!seeds) return;
  if (!predictions.empty()) {
    ClearAllSeeds(arch);
    ArchObject* jaw = Jaw(arch);
    double bounds[6] = {0, -1, 0, -1, 0, -1};
    if (jaw && jaw->GetArchPolyData() && jaw->GetArchPolyData()->GetNumberOfPoints() > 0)
      jaw->GetArchPolyData()->GetBounds(bounds);
    // Walking the jaw's ids instead of the map adds the seeds in the order of that id list; the
    // map would give them in text order. Keys that belong to no tooth of this jaw are passed over.
    for (ToothID id : GetToothIDsOfArch(arch)) {
      auto found = predictions.find(std::to_string(ToothIDToFDI(id)));
      if (found == predictions.end()) continue;
      const CVector3d& p = found->second;
      bool near = true;
      // A point has to be finite and within 1 unit of the jaw's bounding box. Without this test a
      // stray detection would be snapped to some far-off vertex and look valid.
      for (int c = 0; c < 3; ++c)
        near = near && std::isfinite(p[c]) && p[c] >= bounds[2 * c] - 1.0 && p[c] <= bounds[2 * c + 1] + 1.0;
      CVector3d snapped;
      if (!near || !SnapToJaw(arch, p, snapped)) {
        LOG_WARNING("detected seed of tooth ", found->first, " ignored: not on the jaw");
        continue;
      }
      AddToothSeedPoint(arch, id, snapped[0], snapped[1], snapped[2]);
    }
  }
  // Has to be set before OnFinishPickSeedPoint, which reads it to decide whether to write the seed
  // file.
  seeds->SetLinesOutdated(success);
  seeds->SetIdsProvisional(false);
  OnFinishPickSeedPoint(arch);
  SetSeedActorsVisible(arch, false);
}

void SplitTeethFB::OnPickSeedPoint(bool forward) {
  ArchObject* jaw = Jaw(m_arch);
  if (!jaw) return;
  jaw->GetArchActor()->VisibilityOn();
  // The other jaw's segmented teeth would cover the jaw being picked.
  SetTeethActorVisible(m_arch == kUpperArch ? kLowerArch : kUpperArch, false);
  if (forward) {
    StartSplit();
    return;
  }
  // Back from the cutting lines: the seeds are written, the jaw shows them,
  // and the relabelling opens.
  OnGoBack();
  if (m_functionBlockManager) m_functionBlockManager->OpenFunctionBlcok(FB_SET_TEETH_ID_AND_TYPE);
}

void SplitTeethFB::StartSplit() {
  if (!IsJaw(m_arch) || !m_molvraData) return;
  ArchObject* upper = Jaw(kUpperArch);
  ArchObject* lower = Jaw(kLowerArch);
  upper->GetArchActor()->SetVisibility(m_arch == kUpperArch);
  lower->GetArchActor()->SetVisibility(m_arch == kLowerArch);
  if (m_functionBlockManager) {
    if (auto* view =
            dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL))) {
      if (m_arch == kLowerArch)
        view->DisplayDownViewpoint();
      else
        view->DisplayUpViewpoint();
    }
  }
  // Relabelling opens only for a jaw whose picking is finished; otherwise the view just shows the
  // jaw, ready for picking.
  if (Seeds(m_arch)->GetPickFinished()) {
    SetSeedActorsVisible(m_arch, true);
    if (m_functionBlockManager) m_functionBlockManager->OpenFunctionBlcok(FB_SET_TEETH_ID_AND_TYPE);
  }
  Render();
}

void SplitTeethFB::EnableCameraRotate(bool on) {
  if (!m_renderWindowManager) return;
  if (CMvtkInteractorStyle* style = m_renderWindowManager->GetInteractorStyle()) style->SetRotateEnable(on);
}

bool SplitTeethFB::GetIsFinishPickSeedPoint() {
  SeedObject* seeds = Seeds(m_arch);
  return seeds && seeds->GetPickFinished();
}

vtkSmartPointer<vtkPolyData> SplitTeethFB::GetUpArchPolyData() {
  ArchObject* jaw = Jaw(kUpperArch);
  return jaw ? jaw->GetArchPolyData() : nullptr;
}

vtkSmartPointer<vtkPolyData> SplitTeethFB::GetDownArchPolyData() {
  ArchObject* jaw = Jaw(kLowerArch);
  return jaw ? jaw->GetArchPolyData() : nullptr;
}

void SplitTeethFB::SetSeedActorsVisible(ArchType arch, bool visible) {
  SeedObject* seeds = Seeds(arch);
  vtkRenderer* renderer = MainRenderer();
  if (!seeds || !renderer) return;
  for (int i = 0; i < seeds->GetSeedCount(); ++i) {
    vtkActor* marker = seeds->GetSeed(i).sphereActor;
    if (!marker) continue;
    // Markers are shown and hidden by adding them to the renderer or removing them, not by their
    // visibility flag. The test keeps a marker from being added twice.
    if (visible && !renderer->HasViewProp(marker)) renderer->AddActor(marker);
    if (!visible) renderer->RemoveActor(marker);
  }
}

bool SplitTeethFB::deleteDir(const std::string& path) {
  if (!m_molvraData) return false;
  const std::string caseFolder = CanonicalCaseFolder(WorkFolder());
  if (caseFolder.empty() || path.empty()) return false;
  std::error_code ec;
  // Links and ".." are resolved before the comparison, so that a path which merely starts with the
  // case folder's name but leads out of it is recognised.
  const fs::path target = fs::weakly_canonical(fs::u8path(path), ec);
  if (ec) return false;
  const fs::path root = fs::u8path(caseFolder).lexically_normal();
  // Strictly inside the case folder.
  const fs::path relative = target.lexically_relative(root);
  // For a folder record inside the case the relative path is "record" and passes. The case folder
  // itself gives ".", a sibling starts with "..", and a path on another root gives an empty
  // result; all three are refused.
  if (relative.empty() || relative == "." || *relative.begin() == "..") {
    LOG_WARNING("refused: the folder is not inside the case folder");
    return false;
  }
  return CCommonMethod::DeleteDirectory(target.u8string());
}

void SplitTeethFB::UpdateProgress(int percent) {
  ProgressInfo info{"", percent};
  NotifyObserver(SC_PROGRESS, &info);
  m_lastProgress = info;
  // Observers have already been given 100; only the remembered value goes back to 1, so a finished
  // run is not kept as the last progress.
  if (m_lastProgress.percent == 100) m_lastProgress.percent = 1;
}

void SplitTeethFB::SortSeedsAndLines(ArchType arch) {
  SeedObject* seeds = Seeds(arch);
  if (!seeds) return;
  // order holds, for each new place, the old index: {2, 0, 1} puts the old third line first. The
  // lines are rearranged the same way to stay with their seeds.
  const std::vector<int> order = seeds->SortSeeds();
  std::vector<CuttingLineInfo>& lines = m_cuttingLines[arch];
  if (lines.size() != order.size()) return;
  std::vector<CuttingLineInfo> sorted;
  sorted.reserve(lines.size());
  for (int from : order) sorted.push_back(lines[static_cast<std::size_t>(from)]);
  lines.swap(sorted);
}

void SplitTeethFB::SetCuttingLineVisible(bool spheres, bool lines, bool boundaries) {
  SetJawCuttingLineVisible(m_arch, spheres, lines, boundaries);
}

void SplitTeethFB::SetJawCuttingLineVisible(ArchType arch, bool spheres, bool lines, bool boundaries) {
  if (!IsJaw(arch)) return;
  for (CuttingLineInfo& record : m_cuttingLines[arch]) {
    for (auto& sphere : record.controlSpheres) sphere->SetVisibility(spheres);
    if (record.lineActor) record.lineActor->SetVisibility(lines);
    if (record.boundaryActor) record.boundaryActor->SetVisibility(boundaries);
  }
}

// Files.

void SplitTeethFB::BuildCuttingLine(ArchType arch, int i, const std::vector<CVector3d>& positions) {
  // Appends to the record's spheres, so the record has to be empty on entry: the seed loader has
  // just added it, and the line loader releases it first.
  CuttingLineInfo& record = m_cuttingLines[arch][static_cast<std::size_t>(i)];
  double colour[3];
  CuttingLineColour(i, colour);
  // Every control sphere has the same shape: it is made once and shared,
  // each sphere placed by its actor.
  if (!m_sphereShape) {
    vtkNew<vtkSphereSource> source;
    source->SetCenter(0, 0, 0);
    source->SetRadius(kControlSphereRadius);
    source->SetThetaResolution(24);
    source->SetPhiResolution(24);
    source->Update();
    m_sphereShape = vtkSmartPointer<vtkPolyData>::New();
    m_sphereShape->DeepCopy(source->GetOutput());
  }
  vtkNew<vtkPoints> through;
  for (const CVector3d& p : positions) {
    auto sphereMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    sphereMapper->SetInputData(m_sphereShape);
    auto sphere = vtkSmartPointer<vtkActor>::New();
    sphere->SetMapper(sphereMapper);
    // The actor's position is where a control point is stored; both recording methods read it back
    // with GetPosition.
    sphere->SetPosition(p[0], p[1], p[2]);
    sphere->GetProperty()->SetColor(colour);
    sphere->GetProperty()->SetOpacity(1);
    if (MainRenderer()) MainRenderer()->AddActor(sphere);
    record.controlSpheres.push_back(sphere);
    m_spherePicker->AddPickList(sphere);
    through->InsertNextPoint(p.Data());
  }
  // The curve is asked for three points per control sphere, so 12 spheres give 36.
  vtkSmartPointer<vtkPolyData> spline =
      CCommonMethod::CreateSpline(through, 3 * static_cast<int>(positions.size()), true);
  vtkNew<vtkTubeFilter> tube;
  tube->SetInputData(spline);
  tube->SetNumberOfSides(10);
  tube->SetRadius(0.1);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(tube->GetOutputPort());
  auto line = vtkSmartPointer<vtkActor>::New();
  line->SetMapper(mapper);
  line->GetProperty()->SetLineWidth(8);
  line->GetProperty()->SetColor(colour);
  if (MainRenderer()) MainRenderer()->AddActor(line);
  record.lineActor = line;
}

void SplitTeethFB::RecordSeedAndCuttingline(ArchType arch) {
  SeedObject* seeds = Seeds(arch);
  if (!seeds || seeds->GetSeedCount() == 0) return;
  const std::string path = SeedFilePath(arch);
  if (path.empty()) return;
  const std::vector<CuttingLineInfo>& lines = m_cuttingLines[arch];
  SeedFileContents contents;
  // Lines are written for the whole jaw or not at all: they must be current, there must be one
  // record per seed, and the first record must have spheres.
  contents.hasLines = !lines.empty() && !lines[0].controlSpheres.empty() && !seeds->GetLinesOutdated() &&
                      lines.size() == static_cast<std::size_t>(seeds->GetSeedCount());
  for (int i = 0; i < seeds->GetSeedCount(); ++i) {
    contents.seeds.push_back({seeds->GetSeed(i).toothId, seeds->GetSeed(i).seedPoint});
    if (!contents.hasLines) continue;
    SeedFileLine line;
    line.toothId = seeds->GetSeed(i).toothId;
    for (const auto& sphere : lines[static_cast<std::size_t>(i)].controlSpheres)
      line.spheres.emplace_back(sphere->GetPosition());
    contents.lines.push_back(std::move(line));
  }
  std::error_code ec;
  // The error code is not examined here; what counts is whether the write below succeeds, and a
  // failure is only logged.
  fs::create_directories(fs::u8path(path).parent_path(), ec);
  if (!WriteThrough(path, SeedFileFormat::EncodeSeedFile(contents))) LOG_WARNING("seed file not written: ", path);
}

bool SplitTeethFB::LoadSeedAndCuttingLineFromFile(ArchType arch) {
  SeedObject* seeds = Seeds(arch);
  std::string bytes;
  SeedFileContents contents;
  if (!seeds || !ReadBounded(SeedFilePath(arch), kMaxSeedFileBytes, bytes)) return false;
  // The file is decoded completely before anything changes, so a damaged one leaves seeds and
  // lines as they were.
  if (!SeedFileFormat::DecodeSeedFile(bytes, contents)) {
    LOG_WARNING("damaged seed file refused: ", SeedFilePath(arch));
    return false;
  }
  const int before = seeds->GetSeedCount();
  // Loading adds to the seeds already there. These are the conditions under which
  // AddToothSeedPoint would refuse, checked for the whole file at once so that it is never loaded
  // in part.
  if (seeds->GetReferencePointCount() > 0 || before + static_cast<int>(contents.seeds.size()) > kMaxSeedsPerJaw ||
      m_cuttingLines[arch].size() != static_cast<std::size_t>(before))
    return false;
  for (const SeedFileSeed& seed : contents.seeds)
    AddToothSeedPoint(arch, seed.toothId, seed.point[0], seed.point[1], seed.point[2]);
  m_linesReady[arch] = false;
  if (contents.hasLines) {
    // File lines are shifted by the seeds that were there before: with two of them, the first line
    // in the file goes to record 2.
    for (std::size_t k = 0; k < contents.lines.size(); ++k)
      BuildCuttingLine(arch, before + static_cast<int>(k), contents.lines[k].spheres);
    m_spherePicker->PickFromListOn();
    m_linesReady[arch] = true;
  }
  seeds->SetIdsProvisional(false);
  // The loaded jaw's lines, whichever jaw the block works on.
  SetJawCuttingLineVisible(arch, false, false, false);
  return true;
}

void SplitTeethFB::RecordCuttingline() {
  SeedObject* seeds = Seeds(m_arch);
  const std::string path = LineRecordPath(m_arch);
  if (!seeds || seeds->GetSeedCount() == 0 || path.empty()) return;
  const std::vector<CuttingLineInfo>& records = m_cuttingLines[m_arch];
  std::vector<SeedFileLine> lines;
  for (int i = 0; i < seeds->GetSeedCount(); ++i) {
    SeedFileLine line;
    line.toothId = seeds->GetSeed(i).toothId;
    if (i < static_cast<int>(records.size()))
      for (const auto& sphere : records[static_cast<std::size_t>(i)].controlSpheres)
        line.spheres.emplace_back(sphere->GetPosition());
    // A seed without spheres still gets an entry, so entries and seeds stay equal in number.
    // LoadCuttingLineFromFile passes the number of records to the decoder, which relies on that
    // match.
    lines.push_back(std::move(line));
  }
  if (!WriteThrough(path, SeedFileFormat::EncodeLineRecord(lines))) LOG_WARNING("line record not written: ", path);
}

bool SplitTeethFB::LoadCuttingLineFromFile(ArchType arch) {
  if (!IsJaw(arch)) return false;
  std::string text;
  if (!ReadBounded(LineRecordPath(arch), SeedFileFormat::kMaxRecordBytes, text)) return false;
  std::vector<CuttingLineInfo>& records = m_cuttingLines[arch];
  std::vector<SeedFileLine> lines;
  if (!SeedFileFormat::DecodeLineRecord(text, records.size(), lines)) {
    LOG_WARNING("damaged line record refused: ", LineRecordPath(arch));
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The copy holds its own references, so the segmentation's actors and patch survive the reset
    // in ReleaseCuttingLine and can be put back before the new line is built.
    CuttingLineInfo kept = records[i];
    ReleaseCuttingLine(records[i]);
    // The record keeps what the segmentation left in it.
    records[i].boundaryActor = kept.boundaryActor;
    records[i].localPatch = kept.localPatch;
    records[i].patchLocator = kept.patchLocator;
    records[i].toothActor = kept.toothActor;
    BuildCuttingLine(arch, static_cast<int>(i), lines[i].spheres);
  }
  // Limits the sphere picker to its list, so that a press in a line step finds control spheres and
  // not the jaw behind them.
  m_spherePicker->PickFromListOn();
  m_linesReady[arch] = true;
  return true;
}
