/*
 * Exports the chosen stages of a treatment plan as STL files, one jaw after the other, into a
 * folder created inside the chosen one. ExportPrintModel checks plan, folder and tag font, then
 * GeneratePrintModel brings the case to one stage after another. On the calling thread
 * CollectStage copies that stage's meshes into three records; a pipeline worker then shells the
 * gum, cuts attachments, appends the pieces and writes the files. Records share meshes, so the
 * worker steps depend on their order and on changing meshes in place. A failed stage does not stop
 * the others, but the export then returns false.
 */
#include "plan/PrintModelFB.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <filesystem>
#include <system_error>

#include <QDate>
#include <QString>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkStaticPointLocator.h>
#include <vtkTransformFilter.h>
#include <vtkTransformPolyDataFilter.h>

#include "anatomy/GingivaObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "korvel/CBoolean.h"
#include "korvel/GingivaShell.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTextSolid.h"
#include "korvel/CUndercutPiece.h"
#include "plan/PrintTagObject.h"
#include "plan/TreatmentPlanFB.h"

namespace fs = std::filesystem;

namespace {

// One starter for the whole process, shared by all blocks. Being a local static it is built on
// first use, so it does not depend on the order in which other statics are set up.
PrintModelFB::ThreadStarter& Starter() {
  static PrintModelFB::ThreadStarter starter;
  return starter;
}

vtkSmartPointer<vtkPolyData> DeepCopyOf(vtkPolyData* mesh) {
  if (!mesh) return nullptr;
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  return copy;
}

// The undercut fill is a patch of the gum's own top: appended as it is it
// doubles the gum's faces, which no printer reads as a solid. It is written
// as its own closed piece instead, raised this far off the gum and sunk as
// far into it, so that it shares no vertex with the gum.
constexpr double kUndercutLift = 0.05;

// Crowns in contact share the points of the cut between them (the scan ran
// across the contact as one surface). Written as they are, the two teeth join
// into one shell whose edges along the contact carry four faces, which no
// slicer reads as two solids. Each shared point is drawn this far toward its
// own tooth's centre: far below what a printer resolves, far above what the
// file's floats do.
constexpr double kContactGap = 0.001;
// Points closer than this count as one. It is a tenth of kContactGap, so the small difference
// between two matching points cannot use up the gap made between them.
constexpr double kSamePoint = 1e-4;

// Works in two passes: first every pair of teeth is searched and the shared points are only
// marked, then the marked points are moved. Moving during the search would shift points away from
// partners that a later pair still has to find. The meshes are changed in place, so they must
// belong to the caller.
void SeparateTouchingTeeth(const std::map<ToothID, vtkSmartPointer<vtkPolyData>>& teeth) {
  struct Tooth {
    vtkPolyData* mesh;
    double bounds[6];
    vtkSmartPointer<vtkStaticPointLocator> locator;
    std::vector<char> shared;
  };
  std::vector<Tooth> all;
  for (const auto& [id, mesh] : teeth) {
    if (!mesh || mesh->GetNumberOfPoints() == 0) continue;
    Tooth t{mesh, {}, vtkSmartPointer<vtkStaticPointLocator>::New(),
            std::vector<char>(static_cast<std::size_t>(mesh->GetNumberOfPoints()), 0)};
    mesh->GetBounds(t.bounds);
    t.locator->SetDataSet(mesh);
    t.locator->BuildLocator();
    all.push_back(std::move(t));
  }
  vtkNew<vtkIdList> found;
  for (std::size_t a = 0; a < all.size(); ++a)
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      // Boxes that lie apart on one axis cannot share a point, which spares most of the point
      // searches. The tolerance keeps near contacts: with one box ending at 5.0 and the other
      // starting at 5.00005 the pair is still searched.
      bool apart = false;
      for (int k = 0; k < 3; ++k)
        apart = apart || all[a].bounds[2 * k] > all[b].bounds[2 * k + 1] + kSamePoint ||
                all[b].bounds[2 * k] > all[a].bounds[2 * k + 1] + kSamePoint;
      if (apart) continue;
      for (vtkIdType i = 0; i < all[b].mesh->GetNumberOfPoints(); ++i) {
        all[a].locator->FindPointsWithinRadius(kSamePoint, all[b].mesh->GetPoint(i), found);
        if (found->GetNumberOfIds() == 0) continue;
        // Both sides are marked, so each tooth draws back from the contact. One point may match
        // several of the other tooth, and all of those are marked too.
        all[b].shared[static_cast<std::size_t>(i)] = 1;
        for (vtkIdType k = 0; k < found->GetNumberOfIds(); ++k) all[a].shared[static_cast<std::size_t>(found->GetId(k))] = 1;
      }
    }
  for (Tooth& t : all) {
    // The centre of the box measured before any point moved, so the result does not depend on the
    // order of the teeth.
    const CVector3d centre(0.5 * (t.bounds[0] + t.bounds[1]), 0.5 * (t.bounds[2] + t.bounds[3]),
                           0.5 * (t.bounds[4] + t.bounds[5]));
    bool moved = false;
    for (vtkIdType i = 0; i < t.mesh->GetNumberOfPoints(); ++i) {
      if (!t.shared[static_cast<std::size_t>(i)]) continue;
      const CVector3d p(t.mesh->GetPoint(i));
      const CVector3d in = centre - p;
      // A point this close to the centre would be drawn past it; the test also keeps the division
      // below away from zero.
      if (in.Length() < kContactGap) continue;
      // Scales the way to the centre down to the gap: at a distance of 5 the factor is 0.001 / 5 =
      // 0.0002, which moves the point by 0.001.
      const CVector3d q = p + in * (kContactGap / in.Length());
      t.mesh->GetPoints()->SetPoint(i, q[0], q[1], q[2]);
      moved = true;
    }
    // SetPoint does not mark the points as changed, so without this VTK could go on using old
    // bounds and filter results.
    if (moved) t.mesh->GetPoints()->Modified();
  }
}

// Edges of a model as its file holds them: corners in floats, joined where
// they are equal, as any reader of the file joins them. An edge of one face
// leaves the model open; one of more than two joins pieces that should not
// touch.
struct EdgeFaults {
  std::size_t open = 0, crowded = 0;
};

// Joins equal corners into vertex numbers, lists each triangle's edges as sortable keys and counts
// how often each key occurs. In a closed solid every edge occurs exactly twice. A missing or empty
// mesh reports no faults.
EdgeFaults EdgeFaultsOf(vtkPolyData* mesh) {
  EdgeFaults faults;
  if (!mesh || !mesh->GetPolys() || !mesh->GetPoints()) return faults;
  // The points joined where their floats are equal.
  const vtkIdType count = mesh->GetNumberOfPoints();
  std::vector<std::array<float, 3>> at(static_cast<std::size_t>(count));
  for (vtkIdType i = 0; i < count; ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    at[static_cast<std::size_t>(i)] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  }
  std::vector<std::uint32_t> order(at.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  // Sorting indices by position puts equal points side by side, so one pass can number them:
  // sorted positions A, A, B get the vertices 0, 0, 1.
  std::sort(order.begin(), order.end(), [&at](std::uint32_t a, std::uint32_t b) { return at[a] < at[b]; });
  std::vector<std::uint32_t> vertex(at.size());
  std::uint32_t next = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && at[order[k]] != at[order[k - 1]]) ++next;
    vertex[order[k]] = next;
  }
  std::vector<std::uint64_t> edges;
  auto iter = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    iter->GetCurrentCell(n, ids);
    // Polygons are fanned from their first corner just as WriteBinaryStl does, so the edges
    // counted are those of the triangles in the file. The inner edge of a fanned quad occurs twice
    // and is no fault.
    for (vtkIdType k = 1; k + 1 < n; ++k) {
      const std::uint32_t v[3] = {vertex[static_cast<std::size_t>(ids[0])], vertex[static_cast<std::size_t>(ids[k])],
                                  vertex[static_cast<std::size_t>(ids[k + 1])]};
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t a = v[e], b = v[(e + 1) % 3];
        // The smaller vertex goes into the upper 32 bits, so both directions give one key: 5 to 2
        // and 2 to 5 both become (2 << 32) | 5. An edge whose ends were joined into one vertex has
        // no length and is left out.
        if (a != b) edges.push_back((std::uint64_t{std::min(a, b)} << 32) | std::max(a, b));
      }
    }
  }
  std::sort(edges.begin(), edges.end());
  // Walks over runs of equal keys. A run of one is an open edge, a run of two is sound, and a
  // longer run is crowded.
  for (std::size_t k = 0; k < edges.size();) {
    std::size_t end = k;
    while (end < edges.size() && edges[end] == edges[k]) ++end;
    if (end - k == 1) ++faults.open;
    if (end - k > 2) ++faults.crowded;
    k = end;
  }
  return faults;
}

const char* JawName(ArchType jaw) { return jaw == kUpperArch ? "upper" : "lower"; }

// Writes the bytes as they lie in memory; formatted output with << would write digits instead.
void PutFloat(std::ostream& out, float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.write(b, 4);
}

// Binary STL: VTK's header text padded with zeros to 80 bytes, the triangle
// count, 50 bytes per triangle (polygons fanned, other cells skipped).
bool WriteBinaryStl(vtkPolyData* mesh, std::ostream& out) {
  // The triangles are gathered first because the file states their number ahead of the data.
  std::vector<std::array<vtkIdType, 3>> triangles;
  if (mesh && mesh->GetPolys()) {
    auto iter = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      iter->GetCurrentCell(n, ids);
      for (vtkIdType k = 1; k + 1 < n; ++k) triangles.push_back({ids[0], ids[k], ids[k + 1]});
    }
  }
  char header[80] = {};
  std::strncpy(header, "Visualization Toolkit generated SLA File", sizeof header);
  out.write(header, sizeof header);
  const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
  char c[4];
  std::memcpy(c, &count, 4);
  out.write(c, 4);
  for (const auto& t : triangles) {
    double p[3][3];
    for (int k = 0; k < 3; ++k) mesh->GetPoint(t[k], p[k]);
    // The direction follows the order of the corners by the right-hand rule, so a mesh wound
    // outward gets outward normals.
    const CVector3d n = (CVector3d(p[1]) - CVector3d(p[0])).CrossVector(CVector3d(p[2]) - CVector3d(p[0]));
    const double length = n.Length();
    // A triangle without area has no direction and gets a zero normal, which avoids dividing by
    // zero.
    for (int k = 0; k < 3; ++k) PutFloat(out, static_cast<float>(length > 0 ? n[k] / length : 0.0));
    for (const auto& v : p)
      for (int k = 0; k < 3; ++k) PutFloat(out, static_cast<float>(v[k]));
    // The two attribute bytes that end each triangle: twelve floats make 48 bytes, and these bring
    // it to 50.
    out.write("\0\0", 2);
  }
  return out.good();
}

// Pads for names that sort by stage: 7 gives "07" and 12 gives "12". Negative numbers are not
// padded.
std::string TwoDigits(int step) { return (step >= 0 && step < 10 ? "0" : "") + std::to_string(step); }

// The stages of a jaw, collected one after another on the calling thread and
// handed to workers that make and write their models: each stage is written
// as soon as its worker is done and then let go, so only a few stages are
// held at a time. Without a worker the caller makes each stage itself.
class StagePipeline {
 public:
  using Job = std::function<void()>;
  // Starts one worker per core, at least one and at most eight, and holds at least two stages.
  // Four cores give four workers and a limit of four; one core, or an unknown number reported as
  // 0, gives one worker and a limit of two. If a thread cannot start, those already running carry
  // on alone.
  explicit StagePipeline(const PrintModelFB::ThreadStarter& starter) {
    const unsigned wanted = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    m_limit = std::max<std::size_t>(2, wanted);
    for (unsigned k = 0; k < wanted; ++k) {
      try {
        auto work = [this] { Work(); };
        m_threads.push_back(starter ? starter(work) : std::thread(work));
      } catch (const std::system_error& e) {
        LOG_WARNING("print export: a worker could not start (", e.what(), "); the rest runs here");
        break;
      }
    }
  }
  // Joins the workers even when the scope is left by an exception, since destroying a joinable
  // std::thread ends the program. After an explicit Finish there is nothing left to join.
  ~StagePipeline() { Finish(); }
  StagePipeline(const StagePipeline&) = delete;
  StagePipeline& operator=(const StagePipeline&) = delete;
  // Waits while as many stages as may be held wait or are being made.
  void Add(Job job) {
    // With no worker there is nobody to empty the queue, so waiting for room could last for ever;
    // the job runs here instead.
    if (m_threads.empty()) return job();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait bounds memory: collecting is held up once m_limit stages are queued or being made.
    m_room.wait(lock, [this] { return m_held < m_limit; });
    ++m_held;
    m_jobs.push_back(std::move(job));
    m_ready.notify_one();
  }
  // Returns when every stage is made and written.
  void Finish() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      // Closing does not drop queued jobs, as workers leave only when the queue is empty as well.
      // The flag is set under the lock so that a worker about to wait cannot miss it.
      m_closed = true;
    }
    m_ready.notify_all();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
  }

 private:
  void Work() {
    while (true) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_closed || !m_jobs.empty(); });
        // The wait ended with an empty queue, so the pipeline is closed and the worker is done.
        if (m_jobs.empty()) return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      // Runs without the lock, so that other workers and the collecting thread can go on
      // meanwhile.
      job();
      job = nullptr;  // the stage's meshes go before another one is taken in
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Counted down only after the job and its meshes are gone; doing it when the job leaves
        // the queue would let more stages into memory than the limit allows.
        --m_held;
      }
      m_room.notify_one();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready, m_room;
  std::deque<Job> m_jobs;
  // m_held counts the queued jobs together with those being worked on, not the length of the
  // queue. It is guarded by m_mutex, as are m_jobs and m_closed.
  std::size_t m_held = 0, m_limit = 2;
  bool m_closed = false;
  std::vector<std::thread> m_threads;
};

}  // namespace

PrintModelFB::PrintModelFB() { m_type = FB_PRINT_MODEL; }

PrintModelFB::~PrintModelFB() = default;

// Options go back to their defaults at each opening, so callers set them after opening the block.
// A range of -1 leaves that jaw out of the export until a step range is set.
void PrintModelFB::OnFBOpen() {
  m_isHaveUndercut = true;
  m_isHaveOcclusal = m_isShellGingiva = m_isAddStiffener = false;
  m_upperPrintStep[0] = m_upperPrintStep[1] = m_lowerPrintStep[0] = m_lowerPrintStep[1] = -1;
}

void PrintModelFB::OnFBClose() {}

// Takes effect with the next jaw's pipeline, since threads are started only when one is built. An
// empty starter brings back plain std::thread.
void PrintModelFB::SetThreadStarter(ThreadStarter starter) { Starter() = std::move(starter); }

// Stored unchecked. ExportPrintModel leaves the jaw out when an end is negative, and
// GeneratePrintModel cuts the last step down to the plan's length.
void PrintModelFB::SetUpperPrintStep(int first, int last) {
  m_upperPrintStep[0] = first;
  m_upperPrintStep[1] = last;
}

void PrintModelFB::SetLowerPrintStep(int first, int last) {
  m_lowerPrintStep[0] = first;
  m_lowerPrintStep[1] = last;
}

// Gives the whole range the plan offers, not the one stored by SetUpperPrintStep. Both ends are
// included: a plan of 20 steps gives 0 to 20. Without a plan both are 0.
void PrintModelFB::GetUpperPrintStep(int& first, int& last) {
  auto* plan = m_functionBlockManager
                   ? dynamic_cast<TreatmentPlanFB*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN))
                   : nullptr;
  const int count = plan ? plan->GetPlanStepNum(kUpperArch) : 0;
  first = 0;
  last = count > 0 ? count : 0;
}

void PrintModelFB::GetLowerPrintStep(int& first, int& last) {
  auto* plan = m_functionBlockManager
                   ? dynamic_cast<TreatmentPlanFB*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN))
                   : nullptr;
  const int count = plan ? plan->GetPlanStepNum(kLowerArch) : 0;
  first = 0;
  last = count > 0 ? count : 0;
}

void PrintModelFB::SetIsShellGingiva(bool shell, double thickness) {
  m_isShellGingiva = shell;
  m_gingivalThickness = thickness;
}

void PrintModelFB::SetIsAddStiffener(bool add, int type) {
  m_isAddStiffener = add;
  m_stiffenerType = type;
}

// Replaces what could lead a path elsewhere or break a file name. A pair of dots becomes one
// underscore while a single dot stays: "a..b/c" gives "a_b_c".
std::string PrintModelFB::SafeNamePart(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // As unsigned, bytes above 0x7f keep their high value and pass; as signed char they could be
    // negative and be taken for control characters.
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '.' && k + 1 < text.size() && text[k + 1] == '.') {
      out += '_';
      ++k;
    } else if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// All three kinds of a stage land in one folder, so their names must differ. With acronym "ABCD",
// alias "17" and 2 designs, upper step 5 gives "ABC17-2-U05" for kind 0, "ABC17-2-05U" for kind 1
// and "ABC17-2-RU05" for kind 2. Without case data, or for an unknown jaw or kind, the name is
// empty.
std::string PrintModelFB::GetModelName(ArchType jaw, int step, int kind) const {
  if (!m_molvraData || (jaw != kUpperArch && jaw != kLowerArch)) return std::string();
  const std::string base = SafeNamePart(m_molvraData->GetPatientNameAcronym().substr(0, 3)) +
                           SafeNamePart(m_molvraData->GetCaseAliasId()) + "-" +
                           std::to_string(m_molvraData->GetNumberOfCaseDesigns());
  const std::string letter = jaw == kUpperArch ? "U" : "L";
  switch (kind) {
    case 0:
      return step < 0 ? std::string() : base + "-" + letter + TwoDigits(step);
    case 1:
      return base + "-" + TwoDigits(step) + letter;
    case 2:
      return base + "-R" + letter + TwoDigits(step);
    default:
      return std::string();
  }
}

// Builds the rotation that turns the normal to +z, about the axis perpendicular to both. A normal
// of (1, 0, 0) gives the axis (0, -1, 0) and a quarter turn.
vtkSmartPointer<vtkTransform> PrintModelFB::BasePlaneRotation(const double normal[3]) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  const CVector3d n = CVector3d(normal[0], normal[1], normal[2]).UnitVector();
  const CVector3d z(0, 0, 1);
  const double angle = CCommonMethod::AngleOfTwoVector(n, z);
  CVector3d axis = n.CrossVector(z);
  // For parallel vectors the cross product vanishes and gives no axis. A normal pointing down is
  // turned half round about x; one already pointing up needs no turn.
  if (axis.Length() < 1e-12) axis = CVector3d(1, 0, 0);  // already up, or straight down
  if (angle > 0) t->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
  t->Update();
  return t;
}

// Observers get a pointer to the member, so a text put into m_progress beforehand travels along
// with the percentage.
void PrintModelFB::Notify(int percent) {
  m_progress.percent = percent;
  NotifyObserver(SC_PROGRESS, &m_progress);
}

// Every failure is logged but only the first is kept for the caller. There is no lock here, so
// pipeline jobs do not call this; they collect their failures in lists that GeneratePrintModel
// passes on after Finish.
void PrintModelFB::Fail(const std::string& what) {
  LOG_WARNING("print export: ", what);
  if (m_failure.empty()) m_failure = what;
}

// Failures found before the run prevent it; later ones let it go on and only turn the result to
// false. Either way the final progress is sent and the tags are cleared.
bool PrintModelFB::ExportPrintModel(std::string dir) {
  m_failure.clear();
  m_progress.text.clear();
  auto* plan = m_functionBlockManager
                   ? dynamic_cast<TreatmentPlanFB*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN))
                   : nullptr;
  const std::string base = m_molvraData ? SafeNamePart(m_molvraData->GetPatientNameAcronym().substr(0, 3)) +
                                              SafeNamePart(m_molvraData->GetCaseAliasId()) + "-" +
                                              std::to_string(m_molvraData->GetNumberOfCaseDesigns())
                                        : std::string();
  // The folder arrives in the local code page, while the paths below are built and opened as
  // UTF-8.
  const std::string chosen = AnsiToUtf8(dir);
  const std::string folder = chosen + "/" + QDate::currentDate().toString("yyMMdd").toStdString() + base;
  std::error_code ec;
  // The canonical folder must lie inside the chosen one.
  const fs::path inside = fs::weakly_canonical(fs::u8path(chosen), ec);
  const fs::path target = fs::weakly_canonical(fs::u8path(folder), ec);
  // Compares whole path components, so "/out2" does not count as inside "/out". The chosen folder
  // matched completely when its iterator reached the end.
  const auto mismatch = std::mismatch(inside.begin(), inside.end(), target.begin(), target.end());
  const bool contained = !plan ? false : mismatch.first == inside.end() && target != inside;
  PrintTagObject* tags = m_molvraData ? m_molvraData->GetPrintTagObject() : nullptr;
  const bool tagged = tags && (tags->HasToothTag(kUpperArch) || tags->HasToothTag(kLowerArch) ||
                               tags->HasGingivaTag(kUpperArch) || tags->HasGingivaTag(kLowerArch));
  if (!plan || !contained) {
    Fail(plan ? "the output folder lies outside the chosen folder" : "no plan to export");
  } else if (tagged && !CTextSolid::FindFont()) {
    // Models without their tags cannot be told apart: nothing is exported.
    Fail(CTextSolid::MissingFontText() + "; no model was exported");
  } else {
    if (!fs::is_directory(fs::u8path(folder), ec)) fs::create_directory(fs::u8path(folder), ec);
    // The folder is looked up again rather than judged by the error code. Only the last level is
    // created, so the chosen folder itself must exist.
    if (!fs::is_directory(fs::u8path(folder), ec)) Fail("cannot create the folder " + folder);
  }
  Notify(1);
  if (m_failure.empty()) {
    // Each stage's gum is rebuilt by the gingiva block as the teeth move; a
    // closed block would leave every stage with the gum shown now.
    FunctionBlockManager* manager = m_functionBlockManager;
    // Remembered so that a gingiva block the user already had open stays open after the export.
    const bool gumWasOpen = manager->IsOpenFunctionBlcok(FB_GINGIVA);
    if (!gumWasOpen && manager->GetFunctionBlock(FB_GINGIVA)) manager->OpenFunctionBlcok(FB_GINGIVA);
    // CollectStage takes a pontic only when its actor is visible, so they are shown for the run
    // and hidden again afterwards.
    plan->SetIsShowPonticTeeth(true);
    // Both ends of a range count: 0 to 9 is ten stages. A negative end, a reversed range or a jaw
    // without steps gives 0, and that jaw is skipped.
    auto count = [plan](ArchType jaw, const int range[2]) {
      const bool valid = range[0] > -1 && range[1] > -1 && plan->GetPlanStepNum(jaw) > 0;
      return valid ? std::max(0, range[1] - range[0] + 1) : 0;
    };
    const int upper = count(kUpperArch, m_upperPrintStep), lower = count(kLowerArch, m_lowerPrintStep);
    if (upper > 0 && lower > 0) {
      // Shares the progress by number of stages: 10 upper and 30 lower give r = 0.25, so the upper
      // jaw runs from 1 to 25 and the lower from 26 to 99.
      const double r = static_cast<double>(upper) / (upper + lower);
      GeneratePrintModel(folder, kUpperArch, 1, static_cast<int>(100 * r));
      GeneratePrintModel(folder, kLowerArch, static_cast<int>(100 * r + 1), 99);
    } else if (upper > 0) {
      GeneratePrintModel(folder, kUpperArch, 1, 99);
    } else if (lower > 0) {
      GeneratePrintModel(folder, kLowerArch, 1, 99);
    }
    plan->SetIsShowPonticTeeth(false);
    if (!gumWasOpen && manager->IsOpenFunctionBlcok(FB_GINGIVA)) manager->CloseFunctionBlock(FB_GINGIVA);
  }
  // Observers get the text in the local code page. It stays empty on success, which is how they
  // can tell the two apart at 100 percent.
  if (!m_failure.empty()) m_progress.text = QString::fromStdString(m_failure).toLocal8Bit().toStdString();
  Notify(100);
  // The next export needs new tags.
  if (tags) tags->Clear();
  return m_failure.empty();
}

// Takes a snapshot of the stage the case stands at, so RecoveryStage must have run for it. The
// live teeth and gum change with the next stage while workers are still busy, hence the deep
// copies. Gum, tags and undercut are shared by all three records.
void PrintModelFB::CollectStage(ArchType jaw, int step, PrintInfo records[3]) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ArchObject* arch = mouth->GetArchObject(jaw);
  auto jawTransform = vtkSmartPointer<vtkTransform>::New();
  if (arch && arch->GetArchTransform()) {
    arch->GetArchTransform()->Update();
    // Copies the matrix values, so later changes to the arch's own transform do not reach records
    // still waiting in the pipeline.
    jawTransform->SetMatrix(arch->GetArchTransform()->GetMatrix());
  }
  for (int kind = 0; kind < 3; ++kind) {
    records[kind].step = step;
    records[kind].kind = kind;
    records[kind].name = GetModelName(jaw, step, kind);
    records[kind].archTransform = jawTransform;
  }
  SproutHatObject* caps = m_molvraData->GetSproutHatObject();
  PonticTeethObject* pontics = m_molvraData->GetPonticTeethObject(jaw);
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    const int cap = caps ? caps->FindSproutHat(id) : -1;
    // A sprout hat's tooth stands in for the real one before the pull-out test below, so it is
    // also used where the real tooth is missing.
    if (cap != -1 && caps->GetSproutHatTooth(cap)) tooth = caps->GetSproutHatTooth(cap);
    if (!tooth || tooth->GetIsPullOut()) {
      ToothObject* pontic = pontics ? pontics->GetPonticTooth(id) : nullptr;
      tooth = pontic && pontic->GetToothActor() && pontic->GetToothActor()->GetVisibility() ? pontic : nullptr;
    }
    if (!tooth) continue;
    tooth->PreparePrintModelData();
    vtkSmartPointer<vtkPolyData> mesh = tooth->GetPrintModelPolyData();
    vtkSmartPointer<vtkPolyData> crown = tooth->GetCrownPolyData();
    // A print mesh with fewer cells than the crown alone is not used; the tooth's full mesh takes
    // its place.
    if (!mesh || (crown && mesh->GetNumberOfCells() < crown->GetNumberOfCells())) mesh = tooth->GetToothPolyData();
    if (!mesh) continue;
    vtkNew<vtkTransformFilter> placed;
    placed->SetInputData(mesh);
    // Meshes are kept in each tooth's own coordinates; this places them in the jaw, where teeth
    // can be compared and joined with the gum.
    placed->SetTransform(tooth->GetCoordinateSystem()->GetTransform());
    placed->Update();
    records[0].teeth[id] = DeepCopyOf(placed->GetPolyDataOutput());
  }
  // Must come before the copies below, so that all three models get the same gaps between teeth.
  SeparateTouchingTeeth(records[0].teeth);
  // Kinds 1 and 2 share one uncut copy. Kind 0 keeps its own, because BooleanAttachments cuts into
  // those teeth in place.
  for (const auto& [id, mesh] : records[0].teeth) records[1].teeth[id] = records[2].teeth[id] = DeepCopyOf(mesh);
  if (GingivaObject* gum = arch ? arch->GetGingivaObject() : nullptr) {
    vtkSmartPointer<vtkPolyData> outer = DeepCopyOf(gum->GetGingivaPolyData(false));
    vtkSmartPointer<vtkPolyData> inner = DeepCopyOf(gum->GetGingivaPolyData(true));
    std::vector<CVector3d> lists[4];
    gum->GetDeformControlPoints(lists[0], lists[1], lists[2], lists[3]);
    auto plane = vtkSmartPointer<vtkPlane>::New();
    if (vtkPlane* source = gum->GetBasePlane()) {
      plane->SetOrigin(source->GetOrigin());
      plane->SetNormal(source->GetNormal());
    }
    vtkSmartPointer<vtkPolyData> undercut;
    // With the option off, no patch is taken and the undercut stays null, which AppendPolyDatas
    // skips.
    vtkSmartPointer<vtkPolyData> patch = m_isHaveUndercut ? gum->GetUndercutsPolyData() : nullptr;
    if (patch && patch->GetNumberOfCells() > 0) {
      std::string why;
      undercut = CUndercutPiece::Build(patch, kUndercutLift, &why);
      if (!undercut)
        Fail("the undercut of stage " + std::to_string(step) + " of the " + JawName(jaw) + " jaw could not be made (" +
             why + "); its models are written without it");
    }
    for (int kind = 0; kind < 3; ++kind) {
      records[kind].gum = outer;
      records[kind].innerGum = inner;
      records[kind].baseControlPoints[0] = lists[0];
      records[kind].baseControlPoints[1] = lists[1];
      records[kind].topControlPoints[0] = lists[2];
      records[kind].topControlPoints[1] = lists[3];
      records[kind].basePlane = plane;
      records[kind].undercut = undercut;
    }
  }
  if (PrintTagObject* tags = m_molvraData->GetPrintTagObject()) {
    // The stage model's name is embossed on all three models of the stage.
    const std::string where = " of stage " + std::to_string(step) + " of the " + JawName(jaw) + " jaw";
    vtkSmartPointer<vtkPolyData> gingivaTag =
        tags->HasGingivaTag(jaw) ? tags->CreateGingivaTagPolyData(jaw, records[0].name) : nullptr;
    if (gingivaTag && gingivaTag->GetNumberOfCells() == 0)
      Fail("the gingiva tag" + where + " could not be made; its models are written without it");
    vtkSmartPointer<vtkPolyData> toothTag;
    const ToothID tagId = tags->GetToothTagToothId(jaw);
    // The tag stands on the tooth and moves with it, so it is made anew for each stage with the
    // step number as its text and then placed by the tooth's transform.
    ToothObject* tagTooth = tags->HasToothTag(jaw) ? mouth->GetToothObject(tagId) : nullptr;
    if (tags->HasToothTag(jaw) && !tagTooth)
      Fail("the tooth tag" + where + " stands on tooth " + std::to_string(ToothIDToFDI(tagId)) +
           ", which the case does not hold; its models are written without it");
    if (tagTooth) {
      vtkNew<vtkTransformFilter> placed;
      placed->SetInputData(tags->CreateToothTagPolyData(jaw, std::to_string(step)));
      placed->SetTransform(tagTooth->GetCoordinateSystem()->GetTransform());
      placed->Update();
      toothTag = DeepCopyOf(placed->GetPolyDataOutput());
      if (toothTag->GetNumberOfCells() == 0)
        Fail("the tooth tag on tooth " + std::to_string(ToothIDToFDI(tagId)) + where +
             " could not be made; its models are written without it");
    }
    for (int kind = 0; kind < 3; ++kind) {
      records[kind].gingivaTag = gingivaTag;
      records[kind].toothTag = toothTag;
    }
  }
  auto* plan = dynamic_cast<TreatmentPlanFB*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN));
  plan->GetAttachmentInfo(jaw, step, records[0].attachments);
  // The final model gets no attachments: its list stays empty.
  records[1].attachments = records[0].attachments;
  // One mark per attachment, in the same order, since the cutting and appending steps use one
  // index for both lists. Each record has its own marks because only the stage model's teeth are
  // cut.
  records[0].cutDone = std::make_shared<std::vector<char>>(records[0].attachments.size(), 0);
  records[1].cutDone = std::make_shared<std::vector<char>>(records[1].attachments.size(), 0);
}

// Moves the case through the range on the calling thread and leaves the mesh work to the pipeline.
// Workers read the block's options while they run, so these must not change before Finish returns.
void PrintModelFB::GeneratePrintModel(const std::string& folder, ArchType jaw, int progressFrom, int progressTo) {
  auto* plan = dynamic_cast<TreatmentPlanFB*>(m_functionBlockManager->GetFunctionBlock(FB_TREATMENT_PLAN));
  const int* range = jaw == kUpperArch ? m_upperPrintStep : m_lowerPrintStep;
  const int first = range[0];
  // The range may reach past the plan, whose last stage is its step count. If nothing is left, the
  // jaw is done without any output.
  const int last = std::min(range[1], plan->GetPlanStepNum(jaw));
  if (last < first) return;
  // Whole-number division: 98 percent over 10 stages gives 9 each. With more stages than percent
  // it gives 0 and is raised to 1; the min at each Notify then keeps the sum within progressTo.
  int increment = (progressTo - progressFrom) / (last - first + 1);
  if (increment == 0) increment = 1;
  ArchObject* arch = m_molvraData->GetMouthObject()->GetArchObject(jaw);
  GingivaObject* gum = arch ? arch->GetGingivaObject() : nullptr;
  if (gum) {
    // Switched on before the first stage, as the gum is rebuilt with each stage and has to carry
    // its undercut and inner surface by the time CollectStage reads them.
    gum->SetIsCreateUndercut(true);
    gum->SetIsCreateShellGum(m_isShellGingiva);
  }
  // What the workers could not do, per stage: reported in stage order after
  // what the collection could not, as before.
  std::vector<std::vector<std::string>> written(static_cast<std::size_t>(last - first + 1));
  {
    // Declared after the failure lists, so it is destroyed, and its workers joined, before the
    // lists they write to.
    StagePipeline pipeline(Starter());
    for (int s = first; s <= last; ++s) {
      const bool install = plan->IsAttachmentTInstallStep(jaw, s);
      // Stage 0 is exported only when attachments are installed at it, and then only its
      // attachment-step and final models can follow.
      if (s == 0 && !install) continue;
      plan->RecoveryStage(jaw, s, false);
      vtkPolyData* shown = gum ? gum->GetGingivaPolyData(false).Get() : nullptr;
      const bool noGum = !shown || shown->GetNumberOfCells() == 0;
      if (noGum || !gum->GetIsUpToDate()) {
        // Crowns without a gum are no printable model, and the gum still shown
        // after a failed run is an earlier stage's: it would not fit this stage's teeth.
        Fail("the gum of stage " + std::to_string(s) + " of the " + JawName(jaw) + " jaw " +
             (noGum ? "is missing" : "could not be made") + "; its models are not written");
        Notify(std::min(m_progress.percent + increment, progressTo));
        continue;
      }
      PrintInfo records[3];
      CollectStage(jaw, s, records);
      // The stage's models; the worker's copy of the stage model shares their meshes.
      std::vector<PrintInfo> models;
      // One stage can give up to three files: a stage after 0 that installs attachments and is
      // also the last gives all of them.
      if (s > 0) models.push_back(records[0]);
      if (install) models.push_back(records[1]);
      if (plan->IsFinalStep(jaw, s)) models.push_back(records[2]);
      // Each job writes to its own list, so no lock is needed. The outer vector has its full size
      // from the start and never moves its elements, which keeps the pointer valid.
      std::vector<std::string>* failures = &written[static_cast<std::size_t>(s - first)];
      // The folder is captured by reference and the failure list by pointer; both outlive the job
      // because Finish runs before this function returns. The work record shares its meshes with
      // the stage model, which is how the changes made to it reach the files.
      pipeline.Add([this, jaw, &folder, failures, work = records[0], models = std::move(models)]() mutable {
        // Shelling and cutting come before any appending, since AppendPolyDatas copies the meshes
        // as they are at that moment.
        if (m_isShellGingiva) GenerateGingivaShell(jaw, work);
        BooleanAttachments(work);
        for (PrintInfo& model : models) {
          AppendPolyDatas(model, *failures);
          SaveModelToFile(folder, model, *failures);
          // Frees the joined mesh before the next model is built. Meshes shared with the work
          // record stay until the job itself is released.
          model = PrintInfo();
        }
      });
      Notify(std::min(m_progress.percent + increment, progressTo));
    }
    // The lists may be read only after this: until then workers can still be adding to them.
    pipeline.Finish();
  }
  if (gum) {
    // Back to the plain gum, so that later rebuilds outside the export do not make the extra
    // surfaces.
    gum->SetIsCreateUndercut(false);
    gum->SetIsCreateShellGum(false);
  }
  for (const std::vector<std::string>& failures : written)
    for (const std::string& failure : failures) Fail(failure);
  Notify(progressTo);
}

// The three records share one gum mesh, so a single call shells the gum of every model of the
// stage. It must run before the gum is appended.
void PrintModelFB::GenerateGingivaShell(ArchType jaw, PrintInfo& record) {
  if (!record.gum || record.gum->GetNumberOfCells() == 0) return;
  GingivaShell shell(jaw == kUpperArch ? 0 : 1);
  shell.SetGingivalThickness(m_gingivalThickness);
  shell.SetBasePlane(record.basePlane);
  shell.SetTopControlPoints(record.topControlPoints[0], record.topControlPoints[1]);
  shell.SetBaseControlPoints(record.baseControlPoints[0], record.baseControlPoints[1]);
  shell.SetIsAddStiffener(m_isAddStiffener, m_molvraData->GetExePath(false) + "res/stiffener.stl", m_stiffenerType);
  shell.SetOuterGingivaPolyData(record.gum);
  shell.SetInlayerGingivaPolyData(record.innerGum);
  shell.Update();
  // An empty result means the shell could not be made. The solid gum is then left as it is, and
  // this does not count as a failure of the export.
  if (shell.GetOutput()->GetNumberOfCells() > 0)
    record.gum->DeepCopy(shell.GetOutput());  // in place: the kept records see it
  else
    LOG_INFO("print export: the gum of ", record.name, " cannot be shelled; the solid gum is written");
}

// Cuts one attachment after the other, each from the result of the one before, so several on one
// tooth add up. After a failed cut the tooth stays as it was and the mark stays 0, which
// AppendPolyDatas looks for.
void PrintModelFB::BooleanAttachments(PrintInfo& record) {
  for (std::size_t k = 0; k < record.attachments.size(); ++k) {
    const AttachmentInfoForPrint& part = record.attachments[k];
    const auto tooth = record.teeth.find(part.toothId);
    if (!part.isCutIntoTooth || tooth == record.teeth.end() || !part.shape) continue;
    CBoolean boolean;
    boolean.SetInputData(tooth->second, part.shape);
    boolean.SetBooleanType(CBoolean::kDifference);
    if (boolean.Update()) {
      tooth->second->DeepCopy(boolean.GetOutputData());  // in place: the kept record sees it
      (*record.cutDone)[k] = 1;
    }
  }
}

// Joins the pieces of one model without merging them into one surface. Attachments that stand on a
// tooth are added as pieces; those cut into a tooth show only as the hollow they left. The
// attachment-step model keeps uncut teeth and gets no piece for such parts.
void PrintModelFB::AppendPolyDatas(PrintInfo& record, std::vector<std::string>& failures) {
  record.append = vtkSmartPointer<vtkAppendPolyData>::New();
  auto add = [&record](vtkPolyData* mesh) {
    if (mesh && mesh->GetNumberOfPoints() > 0) record.append->AddInputData(mesh);
  };
  const bool stageModel = record.kind == 0;
  for (std::size_t k = 0; k < record.attachments.size(); ++k) {
    const AttachmentInfoForPrint& part = record.attachments[k];
    // An attachment whose tooth is not in the model, for instance one without a mesh, would hang
    // in the air and is left out.
    if (!record.teeth.count(part.toothId)) continue;
    if (!part.isCutIntoTooth) {
      add(part.shape);
    } else if (stageModel && !(record.cutDone && (*record.cutDone)[k])) {
      // A cut that failed: the part is appended instead, and the run reports it.
      failures.push_back("an attachment could not be cut into tooth " + std::to_string(ToothIDToFDI(part.toothId)) +
                         " of " + record.name);
      add(part.shape);
    }
  }
  add(record.toothTag);
  add(record.gingivaTag);
  if (m_isHaveUndercut) add(record.undercut);
  add(record.gum);
  for (const auto& [id, mesh] : record.teeth) add(mesh);
  // Without inputs there is nothing to run; SaveModelToFile makes the same test before it asks for
  // the output.
  if (record.append->GetNumberOfInputConnections(0) > 0) record.append->Update();
}

// Brings the model into its printing pose, writes it and then checks what was written. With the
// occlusal option the jaw's transform gives the pose, otherwise the gum's base plane is turned to
// face +z. With neither, the model is written as it lies.
void PrintModelFB::SaveModelToFile(const std::string& folder, PrintInfo& record, std::vector<std::string>& failures) {
  vtkSmartPointer<vtkPolyData> mesh = vtkSmartPointer<vtkPolyData>::New();
  if (record.append && record.append->GetNumberOfInputConnections(0) > 0) mesh = record.append->GetOutput();
  vtkSmartPointer<vtkTransform> pose;
  if (m_isHaveOcclusal) {
    auto identity = vtkSmartPointer<vtkTransform>::New();
    // An identity transform would change nothing, so the filter pass is spared.
    if (record.archTransform && !IsSameTransform(record.archTransform, identity)) pose = record.archTransform;
  } else if (record.basePlane) {
    pose = BasePlaneRotation(record.basePlane->GetNormal());
  }
  if (pose) {
    vtkNew<vtkTransformPolyDataFilter> moved;
    moved->SetInputData(mesh);
    moved->SetTransform(pose);
    moved->Update();
    mesh = moved->GetOutput();
  }
  const std::string path = folder + "/" + record.name + ".stl";
  SafeFileWriter writer(path);
  // The order matters: Commit is reached only when the stream opened and all bytes were written,
  // so a broken model does not replace an earlier file of that name.
  if (!writer.IsOpen() || !WriteBinaryStl(mesh, writer.Stream()) || !writer.Commit()) {
    failures.push_back("cannot write " + record.name + ".stl");
    return;
  }
  // Written all the same, so that it can be looked at; but no printer takes it.
  const EdgeFaults faults = EdgeFaultsOf(mesh);
  // The check uses the mesh after it was moved, because the pose changes which corners become
  // equal once they are rounded to floats.
  if (faults.open > 0 || faults.crowded > 0)
    failures.push_back(record.name + ".stl is not a closed solid (" + std::to_string(faults.open) +
                       " open edges, " + std::to_string(faults.crowded) + " edges shared by more than two faces)");
}
