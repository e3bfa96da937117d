// The segmentation half of SplitTeethFB: the cutting lines round the seeds,
// their local patches and drags, and the run that cuts the jaw into crowns.
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include <vtkDijkstraGraphGeodesicPath.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkKochanekSpline.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTubeFilter.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MessageBoxInfo.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CCrownBoundaryLine.h"
#include "korvel/CSegmentArchPolyData.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"
#include "prepare/SplitTeethPatchCells.h"

using split_teeth::Now;
using split_teeth::Same;

namespace {

// Radius of a control sphere, in the length unit of the scan.
constexpr double kControlSphereRadius = 0.3;
// Spheres laid on a traced line. CreateTeethCuttingLine samples its spline with four times as many
// points, 120, and takes one in four.
constexpr int kSpheresPerLine = 30;
// A drag covers 2 x 8 + 1 = 17 spheres, so a line with fewer than 17 would place the same sphere
// twice and is left out of the window code.
constexpr int kDragWindow = 8;  // spheres on each side that a drag re-places

bool LineStep(OperateStep step) { return step == 5 || step == 11; }
bool ResultStep(OperateStep step) { return step == 6 || step == 12; }
bool PickStep(OperateStep step) { return step == 3 || step == 9; }
// Wraps an index round a closed line, negative ones too: Mod(-6, 30) gives 24 where plain % would
// give -6. n must not be zero.
int Mod(int i, int n) { return ((i % n) + n) % n; }

// Runs a spline of count samples through the points and wraps it in a ten-sided tube of radius
// 0.1. A drag calls it again with the moved spheres.
vtkSmartPointer<vtkPolyData> Tube(vtkPoints* through, int count) {
  vtkSmartPointer<vtkPolyData> spline = CCommonMethod::CreateSpline(through, count, true);
  vtkNew<vtkTubeFilter> tube;
  tube->SetInputData(spline);
  tube->SetNumberOfSides(10);
  tube->SetRadius(0.1);
  tube->Update();
  return tube->GetOutput();
}

}  // namespace

// Phases.

bool SplitTeethFB::OnGoForward() {
  // The updated step tells which results are still valid. Line steps rebuild when it is not past
  // them, result steps cut when it lies before them. With 5 stored, entering 6 cuts; with 6
  // stored, entering 6 only refreshes the tooth types and entering 5 only changes what is shown.
  SeedObject* seeds = Seeds(m_arch);
  ArchObject* jaw = Jaw(m_arch);
  if (!seeds || !jaw || !m_functionBlockManager) return true;
  const OperateStep step = Step();
  if (LineStep(step)) {
    // Sorted before any tracing or cutting, because both treat seeds next to each other in the
    // list as neighbours along the arch.
    SortSeedsAndLines(m_arch);
    if (step >= m_functionBlockManager->GetUpdatedOperateStep(m_arch)) {
      if (!seeds->GetPickFinished()) return false;
      // Tracing is skipped while the lines are current, so spheres moved by hand survive leaving
      // and re-entering this step. The patches are checked in any case, since ClipTeethPd keeps
      // those that still fit their seed and jaw.
      if (seeds->GetLinesOutdated() || !m_linesReady[m_arch]) CreateTeethCuttingLine();
      ClipTeethPd();
      m_functionBlockManager->SetUpdatedOperateStep(m_arch, step);
    }
    SetSeedActorsVisible(m_arch, false);
    SetCuttingLineVisible(true, true, false);
    m_spherePicker->PickFromListOff();
    jaw->GetArchActor()->VisibilityOn();
    Render();
    return true;
  }
  if (!ResultStep(step)) return true;
  ProgressInfo info{"", 1};
  auto notify = [this, &info](int percent) {
    info.percent = percent;
    NotifyObserver(SC_PROGRESS, &info);
  };
  notify(1);
  if (m_functionBlockManager->GetUpdatedOperateStep(m_arch) < step) {
    // Seeds and lines are put on file before the run, so they are recorded even when the
    // segmentation fails.
    RecordSeedAndCuttingline(m_arch);
    notify(5);
    // The old teeth stay until a run succeeds; a failed run leaves the
    // updated step behind so that the next forward runs again.
    if (!SplitTeeth1()) {
      notify(100);
      // Told after the progress has ended, with nothing left to do here.
      if (!m_runFailure.empty()) {
        const bool english = m_molvraData && m_molvraData->GetLanguageType() == 1;
        MessageBoxInfo message{english ? "note" : "提示", m_runFailure};
        m_runFailure.clear();
        NotifyObserver(SC_MESSAGE_BOX, &message);
      }
      return false;
    }
    notify(90);
    // The frames are computed from the crowns that SplitTeeth1 has just stored in the seeds, so
    // this has to follow a successful run.
    CreateToothCoordinate();
    m_functionBlockManager->SetUpdatedOperateStep(m_arch, step);
  } else {
    // The crowns are still valid here, but a seed's tooth type may have changed since they were
    // cut.
    UpdateTeethType();
  }
  SetCuttingLineVisible(false, false, true);
  SetTeethActorVisible(m_arch, true);
  jaw->GetArchActor()->VisibilityOff();
  notify(100);
  Render();
  return true;
}

// Going back recomputes nothing: it switches actors to suit the step now current. Unlike
// OnGoForward it leaves the updated step alone, so a later forward still knows which results are
// valid.
bool SplitTeethFB::OnGoBack() {
  ArchObject* jaw = Jaw(m_arch);
  if (!jaw) return true;
  const OperateStep step = Step();
  if (ResultStep(step)) {
    SetCuttingLineVisible(false, false, true);
    SetTeethActorVisible(m_arch, true);
    jaw->GetArchActor()->VisibilityOff();
  } else if (LineStep(step)) {
    jaw->GetArchActor()->VisibilityOn();
    SetCuttingLineVisible(true, true, false);
    SetTeethActorVisible(m_arch, false);
    m_spherePicker->PickFromListOff();
  } else if (PickStep(step)) {
    // Written on the way back to picking, before the seeds can be edited again.
    RecordSeedAndCuttingline(m_arch);
    jaw->GetArchActor()->VisibilityOn();
    SetCuttingLineVisible(false, false, false);
    SetTeethActorVisible(m_arch, false);
    SetSeedActorsVisible(m_arch, true);
  }
  Render();
  return true;
}

// Works through the line records, whose tooth actors are set by SplitTeeth1 and cleared by
// RemoveAllTooth. Before a first successful run there is nothing to switch.
void SplitTeethFB::SetTeethActorVisible(ArchType arch, bool visible) {
  if (!IsJaw(arch)) return;
  for (CuttingLineInfo& record : m_cuttingLines[arch])
    if (record.toothActor) record.toothActor->SetVisibility(visible);
}

// The run.

bool SplitTeethFB::SplitTeeth1() {
  // Runs the segmenter over the jaw in four stages and replaces the teeth only when all of them
  // succeed and no tooth is reported as failed. Until then the old teeth and the seeds' crowns
  // stay untouched, so returning false leaves the previous result usable. The reason for the user,
  // where there is one, is left in m_runFailure for OnGoForward to show.
  m_runFailure.clear();
  SeedObject* seeds = Seeds(m_arch);
  ArchObject* jaw = Jaw(m_arch);
  if (!seeds || !jaw || !jaw->GetArchPolyData()) return false;
  const int n = seeds->GetSeedCount();
  std::vector<CuttingLineInfo>& lines = m_cuttingLines[m_arch];
  // Line i belongs to seed i throughout the run, so there must be at least as many line records as
  // seeds.
  if (n == 0 || static_cast<int>(lines.size()) < n) {
    LOG_WARNING("no cutting lines to cut along");
    return false;
  }
  // Ids outside the jaw or given twice would make no tooth, or one tooth of two crowns.
  std::set<int> ids;
  for (int i = 0; i < n; ++i) {
    const int id = seeds->GetSeed(i).toothId;
    // Jaw 0 takes ids 1 to 16 and jaw 1 takes 17 to 32. The insert into the set fails for an id
    // seen before, which catches duplicates in the same test.
    if (id < 16 * m_arch + 1 || id > 16 * m_arch + 16 || !ids.insert(id).second) {
      LOG_WARNING("refused: seed ", i, " has tooth id ", id, ", outside the jaw or given twice");
      return false;
    }
  }
  std::unique_ptr<CSegmentArchPolyData> made =
      m_segmenterFactory ? m_segmenterFactory() : std::make_unique<CSegmentArchPolyData>();
  // A factory may hand back null; the run then fails without a message for the user.
  if (!made) return false;
  CSegmentArchPolyData& segmenter = *made;
  segmenter.SetInputData(jaw->GetArchPolyData());
  // The segmenter lives for one run, while the cache is kept per jaw and handed to the next one.
  // That lets a run after one dragged line reuse the other crowns.
  std::shared_ptr<CSegmentArchPolyData::RunCache>& cache = m_segmentationCache[m_arch];
  if (!cache) cache = std::make_shared<CSegmentArchPolyData::RunCache>();
  segmenter.SetRunCache(cache);
  for (int i = 0; i < n; ++i) {
    // The line is taken from where the spheres are now, not from the traced points, so hand-made
    // corrections take part in the cut. The index i given here is the one by which crowns, borders
    // and failed teeth are later asked for.
    std::vector<CVector3d> positions;
    for (const auto& sphere : lines[static_cast<std::size_t>(i)].controlSpheres)
      positions.emplace_back(sphere->GetPosition());
    segmenter.AddCuttingLine(i, positions, seeds->GetSeed(i).seedPoint);
    segmenter.SetToothId(i, seeds->GetSeed(i).toothId);
  }
  const std::string work = WorkFolder();
  segmenter.SetWorkPath(work, work + "record");
  segmenter.SetOutputAITrainingData(false);
  segmenter.SetOutputDebugData(m_segmenterDebugOutput);
  ProgressInfo info{"", 0};
  auto notify = [this, &info](int percent) {
    info.percent = percent;
    NotifyObserver(SC_PROGRESS, &info);
  };
  // Each stage needs the result of the one before, so the first that answers false ends the chain.
  // stagesDone becomes true only when the last stage has also succeeded.
  bool stagesDone = false;
  if (segmenter.DividedTwoParts()) {
    notify(30);
    if (segmenter.DividedTeethAndGingiva()) {
      notify(70);
      if (segmenter.FillAdjacencyHole()) {
        notify(90);
        stagesDone = segmenter.SmoothTeehtBoundary();
      }
    }
  }
  std::vector<int> failed;
  int kind = 0;
  // Asked even when all stages went through: a single failed tooth is enough to refuse the whole
  // run.
  segmenter.GetErrorTeeth(failed, kind);
  const bool english = m_molvraData && m_molvraData->GetLanguageType() == 1;
  // A stage that stopped without naming a tooth: the lines that could not be
  // laid on the scan (a hole or the scan's edge in their way) are the teeth
  // it could not make.
  bool unlaid = false;
  if (failed.empty() && !stagesDone) {
    for (int i = 0; i < n; ++i)
      if (segmenter.GetCuttingPath(i).empty()) failed.push_back(i);
    // Every line was laid on the scan and no tooth was named, so the message can only be a general
    // one.
    if (failed.empty()) {
      LOG_WARNING("segmentation stopped before the crowns were made");
      m_runFailure = english ? "The teeth could not be cut out. Adjust the cutting lines and cut again."
                             : "牙齿未能切割出来。请调整切割线后重新切割。";
      return false;
    }
    unlaid = true;
  }
  if (!failed.empty()) {
    // Marks the spheres of the failed lines so that the user finds them: magenta for kind 1, a
    // paler pink for kind 2. Deselecting the line, or a later pass of CreateTeethCuttingLine,
    // gives it its normal colour back.
    for (int p : failed) {
      if (p < 0 || p >= n || (kind != 1 && kind != 2)) continue;
      for (auto& sphere : lines[static_cast<std::size_t>(p)].controlSpheres)
        kind == 1 ? sphere->GetProperty()->SetColor(1, 0, 1) : sphere->GetProperty()->SetColor(1, 0.8, 1);
    }
    if (unlaid)
      LOG_WARNING("segmentation failed: ", failed.size(), " lines could not be laid on the scan");
    else
      LOG_WARNING("segmentation failed for ", failed.size(), " teeth, kind ", kind);
    // Internal ids are turned into FDI numbers for the message, joined with commas. Indices
    // outside the seeds are left out.
    std::string teeth;
    for (int p : failed)
      if (p >= 0 && p < n)
        teeth += (teeth.empty() ? "" : ", ") + std::to_string(ToothIDToFDI(seeds->GetSeed(p).toothId));
    // A kind that matches neither branch leaves m_runFailure empty, and OnGoForward then shows no
    // message box.
    if (kind == CSegmentArchPolyData::kOpenHole) {
      m_runFailure = english ? "The gum could not be closed round these teeth: " + teeth +
                                   ". Adjust their cutting lines and cut again."
                             : "以下牙齿周围的牙龈未能闭合：" + teeth + "。请调整这些牙齿的切割线后重新切割。";
    } else if (unlaid || kind == CSegmentArchPolyData::kOverlap || kind == CSegmentArchPolyData::kRunaway) {
      // A crown that reaches the scan's open edge or a hole's border, or
      // whose seed lies outside its line, leaks or comes out empty.
      m_runFailure = english ? "These teeth could not be cut out: " + teeth +
                                   ". Adjust their seeds or cutting lines and cut again."
                             : "以下牙齿未能切割出来：" + teeth + "。请调整这些牙齿的种子点或切割线后重新切割。";
    }
    return false;
  }
  // Every crown is there: now the old teeth go, and every tooth is made
  // anew. A crown cut as the last run cut it hands its old tooth's meshes
  // (with their locators and reduced copy) to the new tooth, which then
  // need not be set up again; everything else of the tooth starts afresh.
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // Must run before RemoveAllTooth, which discards the old teeth together with their meshes. An
  // entry stays null where there was no old tooth or its meshes do not come from the new crown.
  std::vector<std::shared_ptr<ToothObject::CutMeshes>> cut(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    if (ToothObject* old = mouth->GetToothObject(seeds->GetSeed(i).toothId))
      cut[static_cast<std::size_t>(i)] = old->GiveMeshesCutFrom(segmenter.GetToothCrown(i));
  RemoveAllTooth();
  seeds->SetGingivaPolyData(segmenter.GetGingiva());
  std::vector<ToothObject*> teeth(static_cast<std::size_t>(n), nullptr);
  // Teeth are created one after another on this thread, because creation changes the shared mouth
  // object and the renderer. Only the work inside a single tooth goes to the pool below. A tooth
  // that could not be created stays null and is skipped from here on.
  for (int i = 0; i < n; ++i) {
    ToothObject* tooth = mouth->GetToothObject(seeds->GetSeed(i).toothId);
    if (!tooth) {
      tooth = mouth->CreateToothObject(seeds->GetSeed(i).toothId);
      if (tooth && MainRenderer()) MainRenderer()->AddActor(tooth->GetToothActor());
    }
    teeth[static_cast<std::size_t>(i)] = tooth;
  }
  std::vector<char> taken(static_cast<std::size_t>(n), 0);
  for (std::size_t i = 0; i < teeth.size(); ++i)
    if (teeth[i] && cut[i]) {
      teeth[i]->TakeMeshes(std::move(cut[i]));
      taken[i] = 1;
    }
  // A tooth's meshes (normals, links, locators) and its border's spline
  // touch only that tooth's own objects, and the ids are distinct: the
  // teeth are set up side by side.
  WorkerPool::Shared().ParallelFor(teeth.size(), [&teeth, &taken, &segmenter](std::size_t i) {
    ToothObject* tooth = teeth[i];
    if (!tooth) return;
    // The border is set for teeth with reused meshes as well, since those meshes do not bring it
    // along.
    tooth->SetBoundaryLine(segmenter.GetCuttingLine(static_cast<int>(i)));
    if (taken[i]) return;
    vtkSmartPointer<vtkPolyData> crown = segmenter.GetToothCrown(static_cast<int>(i));
    tooth->SetCrownPolyData(crown);
    tooth->SetToothPolyData(crown);
  });
  // Back on one thread, as the seeds, the line records and the renderer are shared. The seed
  // receives its crown and border even when no tooth object could be made.
  for (int i = 0; i < n; ++i) {
    SeedInfo& seed = seeds->GetSeed(i);
    vtkSmartPointer<vtkPolyData> crown = segmenter.GetToothCrown(i);
    vtkSmartPointer<vtkPolyData> border = segmenter.GetCuttingLine(i);
    seeds->SetCrownPolyData(i, crown);
    seeds->SetBoundaryPoints(i, border ? border->GetPoints() : nullptr);
    ToothObject* tooth = teeth[static_cast<std::size_t>(i)];
    if (!tooth) continue;
    tooth->SetToothType(seed.toothType);
    CuttingLineInfo& record = lines[static_cast<std::size_t>(i)];
    // The record keeps the actors so that SetTeethActorVisible and SetCuttingLineVisible can reach
    // them without looking up the tooth.
    record.toothActor = tooth->GetToothActor();
    record.toothActor->VisibilityOn();
    record.boundaryActor = tooth->GetBoundaryLineActor();
    if (MainRenderer() && record.boundaryActor) MainRenderer()->AddActor(record.boundaryActor);
  }
  return true;
}

// Gives each tooth a right-handed frame: z is the jaw's fixed vertical, x runs along the arch
// towards the next tooth, y is perpendicular to both. The seeds must be in ascending id order, as
// SortSeedsAndLines leaves them, or x would point to a tooth that is no neighbour.
void SplitTeethFB::CreateToothCoordinate() {
  SeedObject* seeds = Seeds(m_arch);
  if (!seeds) return;
  const int n = seeds->GetSeedCount();
  // Reads the crown without a check, so callers test that it exists first.
  auto centre = [seeds](int k) {
    double c[3] = {0, 0, 0};
    seeds->GetSeed(k).crown->GetCenter(c);
    return CVector3d(c);
  };
  const CVector3d z = m_arch == kLowerArch ? CVector3d(0, 1, 0) : CVector3d(0, -1, 0);
  for (int i = 0; i < n; ++i) {
    // Stops at the first seed without a crown; the seeds after it keep the frames they had. It
    // also guarantees that seed i - 1 has a crown when the code below uses it.
    if (!seeds->GetSeed(i).crown) break;
    // The last tooth, or one whose successor has no crown, takes the direction from its
    // predecessor instead, so x still points the same way along the arch.
    CVector3d x(1, 0, 0);
    if (i + 1 < n && seeds->GetSeed(i + 1).crown)
      x = centre(i + 1) - centre(i);
    else if (i > 0)
      x = centre(i) - centre(i - 1);
    // A lone seed has no neighbour: the jaw's side axis.
    x = x - z * x.Dot(z);
    // After the part along z is removed, x = (3, 2, 0) with z = (0, 1, 0) becomes (3, 0, 0). If
    // the two centres lie exactly above each other nothing is left to normalise, and the side axis
    // is used.
    if (x.Length() < 1e-12) x = CVector3d(1, 0, 0) - z * z[0];
    x = x.UnitVector();
    // In the lower jaw z = (0, 1, 0) and x = (1, 0, 0) give y = (0, 0, -1), and y cross z gives x
    // back. Recomputing x removes the rounding error left by the projection.
    const CVector3d y = z.CrossVector(x).UnitVector();
    x = y.CrossVector(z).UnitVector();
    seeds->SetToothCoordinate(i, x, y, z);
    if (ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(seeds->GetSeed(i).toothId))
      tooth->GetCoordinateSystem()->SetFrame(centre(i), x, y, z);
  }
}

void SplitTeethFB::UpdateTeethType() {
  SeedObject* seeds = Seeds(m_arch);
  if (!seeds) return;
  for (int i = 0; i < seeds->GetSeedCount(); ++i)
    if (ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(seeds->GetSeed(i).toothId))
      tooth->SetToothType(seeds->GetSeed(i).toothType);
}

// Takes the actors out of the renderer while the tooth objects can still be asked for them. The
// renderer holds its own references, so actors left in it would go on being drawn after the teeth
// are gone.
void SplitTeethFB::RemoveAllTooth() {
  ArchObject* jaw = Jaw(m_arch);
  if (!jaw) return;
  for (ToothID id : GetToothIDsOfArch(m_arch)) {
    ToothObject* tooth = jaw->GetToothObject(id);
    if (!tooth) continue;
    if (MainRenderer()) {
      MainRenderer()->RemoveActor(tooth->GetToothActor());
      if (tooth->GetBoundaryLineActor()) MainRenderer()->RemoveActor(tooth->GetBoundaryLineActor());
    }
  }
  // Clearing the pointers releases the old actors and keeps the visibility switches from acting on
  // teeth that no longer exist.
  for (CuttingLineInfo& record : m_cuttingLines[m_arch]) {
    record.toothActor = nullptr;
    record.boundaryActor = nullptr;
  }
  jaw->RemoveAllTooth();
}

// Cutting lines.

void SplitTeethFB::CreateTeethCuttingLine() {
  const long long start = Now();
  LOG_NOTICE("SplitTeethFB::CreateTeethCuttingLine", " start");
  SeedObject* seeds = Seeds(m_arch);
  ArchObject* jaw = Jaw(m_arch);
  if (!seeds || !jaw || !jaw->GetArchPolyData()) return;
  vtkPolyData* mesh = jaw->GetArchPolyData();
  const int n = seeds->GetSeedCount();
  std::vector<CVector3d> points, references;
  std::vector<int> ids;
  for (int i = 0; i < n; ++i) {
    points.push_back(seeds->GetSeed(i).seedPoint);
    ids.push_back(seeds->GetSeed(i).toothId);
  }
  for (int i = 0; i < seeds->GetReferencePointCount(); ++i) references.push_back(seeds->GetReferencePoint(i).seedPoint);

  // Against the last trace of the same jaw and references: a seed that
  // moved, came or went has its line traced again, and so have its
  // neighbours; every other line stays as it was (with its record when it
  // has one). The index of a seed's id in the last trace, -1 for none.
  LineTrace& last = m_lastTrace[m_arch];
  // The pointer alone is not enough: the same mesh may have been modified, so its modification
  // time is compared too. ClipTeethPd moves the stored time along when building links changes it
  // without changing the surface.
  const bool sameJaw = last.jaw == mesh && last.time == mesh->GetMTime() && !last.ids.empty() &&
                       last.references.size() == references.size() &&
                       std::equal(references.begin(), references.end(), last.references.begin(), Same);
  // Everything is marked for tracing at first, which is what remains when the last trace cannot be
  // used.
  std::vector<int> before(static_cast<std::size_t>(n), -1);
  std::vector<char> retrace(static_cast<std::size_t>(n), 1);
  if (sameJaw) {
    auto at = [&last](int id) {
      const auto it = std::find(last.ids.begin(), last.ids.end(), id);
      return it == last.ids.end() ? -1 : static_cast<int>(it - last.ids.begin());
    };
    std::vector<char> changed(static_cast<std::size_t>(n), 1);
    for (int g = 0; g < n; ++g) {
      before[g] = at(ids[g]);
      changed[g] = before[g] < 0 || !Same(last.seeds[before[g]], points[g]);
    }
    const int m = static_cast<int>(last.ids.size());
    for (int g = 0; g < n; ++g) {
      const int b = before[g];
      // Compares the ids on both sides with those of the last trace, -1 standing for the end of
      // the row. If ids 3, 4, 5 become 3, 5, neither remaining seed has moved, yet both lost a
      // neighbour and are traced again.
      const bool neighboursKept = b >= 0 && (g > 0 ? ids[g - 1] : -1) == (b > 0 ? last.ids[b - 1] : -1) &&
                                  (g + 1 < n ? ids[g + 1] : -1) == (b + 1 < m ? last.ids[b + 1] : -1);
      retrace[g] = changed[g] || (g > 0 && changed[g - 1]) || (g + 1 < n && changed[g + 1]) || !neighboursKept;
    }
  }
  std::vector<int> only;
  for (int g = 0; g < n; ++g)
    if (retrace[g]) only.push_back(g);
  const int traced = static_cast<int>(only.size());
  // An empty list means all lines to the tracer. It is also empty when nothing needs tracing,
  // which is why Update is called only for traced > 0.
  if (traced == n) only.clear();  // all of them

  if (!m_traceCache[m_arch]) m_traceCache[m_arch] = std::make_shared<CCrownBoundaryLine::TraceCache>();
  CCrownBoundaryLine boundary;
  boundary.SetArchPolyData(mesh);
  boundary.SetSeedPoints(points, references);
  boundary.SetTraceCache(m_traceCache[m_arch]);
  boundary.SetLinesToTrace(only);
  if (traced > 0) boundary.Update();
  // The spheres sit on the scan itself.
  vtkSmartPointer<vtkCellLocator>& locator = m_surfaceLocator[m_arch];
  if (!locator || m_surfaceLocatorJaw[m_arch] != mesh || m_surfaceLocatorTime[m_arch] != mesh->GetMTime()) {
    locator = vtkSmartPointer<vtkCellLocator>::New();
    locator->SetDataSet(mesh);
    locator->BuildLocator();
    m_surfaceLocatorJaw[m_arch] = mesh;
    m_surfaceLocatorTime[m_arch] = mesh->GetMTime();
  }
  std::vector<CuttingLineInfo>& lines = m_cuttingLines[m_arch];
  lines.resize(static_cast<std::size_t>(n));
  // Built beside the old trace, because the loop still copies kept lines out of it; it takes its
  // place after the loop.
  LineTrace next;
  next.jaw = mesh;
  next.time = mesh->GetMTime();
  next.ids = ids;
  next.seeds = points;
  next.references = references;
  for (int g = 0; g < n; ++g) {
    vtkSmartPointer<vtkPoints> traced = vtkSmartPointer<vtkPoints>::New();
    // A line that is not traced again has before[g] >= 0, so the index into the last trace is
    // valid.
    traced->DeepCopy(retrace[g] ? boundary.GetToothBoundaryPoints(g) : last.lines[before[g]].Get());
    next.lines.push_back(traced);
    // The seed gets a copy of its own, so changes to its boundary points cannot reach the trace
    // kept for later comparison.
    auto copy = vtkSmartPointer<vtkPoints>::New();
    copy->DeepCopy(traced);
    seeds->SetBoundaryPoints(g, copy);
    CuttingLineInfo& record = lines[static_cast<std::size_t>(g)];
    if (!retrace[g] && record.controlSpheres.size() >= 3 && record.lineActor) {
      // Kept as it is (a hand-placed sphere too), in the colour of its place.
      double colour[3];
      // Colours follow the index, and an insertion or deletion may have shifted a kept line to
      // another one.
      CuttingLineColour(g, colour);
      for (auto& sphere : record.controlSpheres) sphere->GetProperty()->SetColor(colour);
      record.lineActor->GetProperty()->SetColor(colour);
      continue;
    }
    // The patch stays with its record: cutting checks what it was cut for.
    const CuttingLineInfo patch = record;
    ReleaseCuttingLine(record);
    record.localPatch = patch.localPatch;
    record.patchLocator = patch.patchLocator;
    std::copy(patch.patchSeed, patch.patchSeed + 3, record.patchSeed);
    record.patchJaw = patch.patchJaw;
    record.patchJawTime = patch.patchJawTime;
    std::vector<CVector3d> controls;
    // With fewer than three points there is no closed line to build; the record then stays without
    // spheres.
    if (copy->GetNumberOfPoints() >= 3) {
      vtkSmartPointer<vtkPolyData> spline = CCommonMethod::CreateSpline(copy, 4 * kSpheresPerLine, true);
      // Takes samples 0, 4, 8 up to 116 of the 120; the second condition covers a spline that came
      // out shorter. The samples may float off the scan, hence the projection to the nearest
      // surface point.
      for (int k = 0; k < kSpheresPerLine && 4 * k < spline->GetNumberOfPoints(); ++k) {
        double p[3], closest[3], d2 = 0;
        spline->GetPoint(4 * k, p);
        vtkIdType cell = -1;
        int sub = 0;
        locator->FindClosestPoint(p, closest, cell, sub, d2);
        controls.emplace_back(closest);
      }
    }
    if (controls.size() >= 3) BuildCuttingLine(m_arch, g, controls);
  }
  last = std::move(next);
  // Marks the lines as current; OnGoForward will not trace again until a change to the seeds makes
  // them outdated.
  seeds->SetLinesOutdated(false);
  m_linesReady[m_arch] = true;
  m_spherePicker->PickFromListOff();
  Render();
  LOG_NOTICE("SplitTeethFB::CreateTeethCuttingLine", " end! time:", Now() - start, " lines traced: ", traced);
}

// Finds the sphere by actor identity in the current jaw. line and index are left as they were when
// nothing matches, so callers set them to -1 beforehand.
void SplitTeethFB::GetSphereIndex(vtkSmartPointer<vtkActor> sphere, int& line, int& index) {
  if (!IsJaw(m_arch) || !sphere) return;
  const std::vector<CuttingLineInfo>& lines = m_cuttingLines[m_arch];
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = 0; j < lines[i].controlSpheres.size(); ++j)
      if (lines[i].controlSpheres[j] == sphere) {
        line = static_cast<int>(i);
        index = static_cast<int>(j);
        return;
      }
}

void SplitTeethFB::SelectBoundarySphere(vtkSmartPointer<vtkActor> sphere) {
  if (!IsJaw(m_arch)) return;
  std::vector<CuttingLineInfo>& lines = m_cuttingLines[m_arch];
  auto restore = [&lines](int c) {
    // The selection may be older than the list, which can have shrunk since.
    if (c < 0 || c >= static_cast<int>(lines.size())) return;
    double colour[3];
    CuttingLineColour(c, colour);
    for (auto& s : lines[static_cast<std::size_t>(c)].controlSpheres) s->GetProperty()->SetColor(colour);
  };
  if (!sphere) {
    restore(m_selectedLine);
    // The line index alone ends the selection; UpdataBoundarySpherePos does nothing while it is
    // negative, even though the sphere pointer is still set.
    m_selectedLine = -1;
    return;
  }
  int line = -1, index = -1;
  GetSphereIndex(sphere, line, index);
  // An actor that is no control sphere of this jaw leaves the selection unchanged.
  if (line < 0) return;
  if (m_selectedLine >= 0 && m_selectedLine != line) restore(m_selectedLine);
  m_selectedLine = line;
  m_selectedSphere = sphere;
}

// Moves the selected sphere to the picked point and lets its neighbours follow along the scan:
// shortest paths on the patch run from the sphere before the affected group through the picked
// point to the one after it, and a spline through the result re-places 17 spheres. R, the drag
// range, is how many spheres on either side give up their old place as guides.
void SplitTeethFB::UpdataBoundarySpherePos(CVector3d picked) {
  if (!IsJaw(m_arch) || m_selectedLine < 0 || !m_selectedSphere) return;
  int M = -1, L = -1;
  // Looked up anew from the actor, since the stored line number may no longer match its place in
  // the list.
  GetSphereIndex(m_selectedSphere, M, L);
  if (M < 0) return;
  CuttingLineInfo& record = m_cuttingLines[m_arch][static_cast<std::size_t>(M)];
  std::vector<vtkSmartPointer<vtkActor>>& spheres = record.controlSpheres;
  const int n = static_cast<int>(spheres.size());
  const int R = std::clamp(m_dragRange, 0, 2);
  auto position = [&spheres, n](int i) {
    return CVector3d(spheres[static_cast<std::size_t>(Mod(i, n))]->GetPosition());
  };
  vtkPolyData* patch = record.localPatch;
  vtkPointLocator* locator = record.patchLocator;
  const bool patchReady = patch && locator && patch->GetNumberOfPoints() > 0;
  // Too short a line for the window: only the dragged sphere follows.
  if (n >= 2 * kDragWindow + 1 && patchReady) {
    // The anchors are the first spheres outside the range: with R = 2 and L = 10 they are 7 and
    // 13.
    const vtkIdType b0 = locator->FindClosestPoint(position(L - R - 1).Data());
    const vtkIdType p0 = locator->FindClosestPoint(picked.Data());
    const vtkIdType a0 = locator->FindClosestPoint(position(L + R + 1).Data());
    std::vector<CVector3d> path;
    // The paths search the part of the patch round the three points only.
    double around[6];
    {
      const CVector3d q[3] = {CVector3d(patch->GetPoint(b0)), CVector3d(patch->GetPoint(p0)),
                              CVector3d(patch->GetPoint(a0))};
      for (int a = 0; a < 3; ++a) {
        around[2 * a] = std::min({q[0][a], q[1][a], q[2][a]}) - 2;
        around[2 * a + 1] = std::max({q[0][a], q[1][a], q[2][a]}) + 2;
      }
    }
    // This cut-out has its own point numbering, so ids of the patch mean nothing in it; local
    // translates them by position.
    vtkSmartPointer<vtkPolyData> near = split_teeth::CellsInBox(patch, around);
    vtkNew<vtkPointLocator> nearLocator;
    nearLocator->SetDataSet(near);
    nearLocator->BuildLocator();
    auto local = [&](vtkIdType id) { return nearLocator->FindClosestPoint(patch->GetPoint(id)); };
    auto walk = [&](vtkIdType from, vtkIdType to, bool skipFirst) {
      from = local(from);
      to = local(to);
      vtkNew<vtkDijkstraGraphGeodesicPath> dijkstra;
      dijkstra->SetInputData(near);
      // The filter lists the path from the end vertex back to the start.
      dijkstra->SetStartVertex(to);
      dijkstra->SetEndVertex(from);
      dijkstra->Update();
      vtkIdList* ids = dijkstra->GetIdList();
      // The second walk starts where the first ended; skipping its first point keeps the picked
      // vertex from appearing twice.
      for (vtkIdType k = skipFirst ? 1 : 0; k < ids->GetNumberOfIds(); ++k)
        path.emplace_back(near->GetPoint(ids->GetId(k)));
    };
    walk(b0, p0, false);
    walk(p0, a0, true);
    const int m = static_cast<int>(path.size());
    // Two passes of 1-2-1 averaging take the zigzag of mesh edges out of the path. It works in
    // place, so path[k - 1] is already smoothed, and the first two points and the last one are not
    // moved.
    if (m > 3)
      for (int pass = 0; pass < 2; ++pass)
        for (int k = 2; k <= m - 2; ++k) path[k] = (path[k - 1] + path[k] * 2 + path[k + 1]) / 4;
    if (m >= 2) {
      vtkNew<vtkPoints> through;
      for (const CVector3d& p : path) through->InsertNextPoint(p.Data());
      vtkSmartPointer<vtkPolyData> spline = CCommonMethod::CreateSpline(through, 200, false);
      vtkNew<vtkPointLocator> splineLocator;
      splineLocator->SetDataSet(spline);
      splineLocator->BuildLocator();
      const vtkIdType b1 = splineLocator->FindClosestPoint(position(L - R - 1).Data());
      const vtkIdType p1 = splineLocator->FindClosestPoint(picked.Data());
      const vtkIdType a1 = splineLocator->FindClosestPoint(position(L + R + 1).Data());
      // Halfway by sample number along the curve: b1 = 0, p1 = 90 and a1 = 199 give samples 45 and
      // 144. These two points take the place of the spheres next to the dragged one.
      const CVector3d m1(spline->GetPoint(b1 + (p1 - b1) / 2));
      const CVector3d m2(spline->GetPoint(p1 + (a1 - p1) / 2));
      std::vector<CVector3d> keys;
      for (int k = -kDragWindow; k <= kDragWindow; ++k) {
        // With R = 2 the spheres two places away give no guide point, leaving 15 keys for 17
        // spheres; their new places come from the spline.
        if (R == 2 && (k == -2 || k == 2)) continue;
        if (R >= 1 && k == -1)
          keys.push_back(m1);
        else if (R >= 1 && k == 1)
          keys.push_back(m2);
        else
          keys.push_back(position(L + k));
      }
      // The spline parameter is the distance travelled, scaled to 0..1: gaps of 1 and 3 give 0,
      // 0.25 and 1. If all keys coincide the values stay 0 and the division is skipped.
      std::vector<float> t(keys.size(), 0.0f);
      float total = 0;
      for (std::size_t k = 1; k < keys.size(); ++k)
        t[k] = total += static_cast<float>((keys[k] - keys[k - 1]).Length());
      if (total > 0)
        for (float& v : t) v /= total;
      vtkNew<vtkKochanekSpline> sx, sy, sz;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        sx->AddPoint(t[k], keys[k][0]);
        sy->AddPoint(t[k], keys[k][1]);
        sz->AddPoint(t[k], keys[k][2]);
      }
      std::vector<double> at;
      // Spreads the 17 spheres evenly on each side of the dragged one: eight values below T, T
      // itself, eight up to 1. For T = 0.4 the steps are 0.05 before it and 0.075 after it. With a
      // smaller range there are 17 keys, and each sphere takes the parameter of its own.
      if (R == 2) {
        const double T = t[7];  // the eighth key point: the dragged sphere
        for (int k = 0; k < 8; ++k) at.push_back(k * T / 8);
        at.push_back(T);
        for (int k = 1; k <= 8; ++k) at.push_back(T + (1 - T) * k / 8);
      } else {
        at.assign(t.begin(), t.end());
      }
      for (int k = 0; k < 2 * kDragWindow + 1 && k < static_cast<int>(at.size()); ++k) {
        double p[3] = {sx->Evaluate(at[k]), sy->Evaluate(at[k]), sz->Evaluate(at[k])};
        const vtkIdType snapped = locator->FindClosestPoint(p);
        if (snapped >= 0) patch->GetPoint(snapped, p);
        // Sample 0 belongs to the sphere eight places back, wrapping round the line: with L = 2
        // and n = 30 that is sphere 24.
        spheres[static_cast<std::size_t>(Mod(L - kDragWindow + k, n))]->SetPosition(p);
      }
    }
  }
  // Set last, so the dragged sphere ends exactly at the picked point rather than on the patch
  // vertex chosen in the loop. It is also the only move when the window was skipped.
  m_selectedSphere->SetPosition(picked.Data());
  if (record.lineActor) {
    vtkNew<vtkPoints> through;
    for (auto& s : spheres) through->InsertNextPoint(s->GetPosition());
    // The tube goes through all the spheres, moved or not, with three samples per sphere, 90 for a
    // line of 30.
    vtkSmartPointer<vtkPolyData> tube = Tube(through, 3 * n);
    if (auto* mapper = vtkPolyDataMapper::SafeDownCast(record.lineActor->GetMapper())) {
      auto copy = vtkSmartPointer<vtkPolyData>::New();
      copy->DeepCopy(tube);
      mapper->SetInputData(copy);
    }
  }
  Render();
  // Setting the updated step back to the current one makes the next entry into the result step cut
  // again. The lines are not marked outdated, so the dragged places are not traced over.
  if (m_functionBlockManager) m_functionBlockManager->SetUpdatedOperateStep(m_arch, Step());
}
