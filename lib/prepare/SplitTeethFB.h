#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkCellPicker.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/ToothID.h"
#include "korvel/CCrownBoundaryLine.h"
#include "korvel/CSegmentArchPolyData.h"
#include "korvel/CVector3d.h"
#include "prepare/CuttingLineInfo.h"
#include "prepare/ProgressInfo.h"

class SeedObject;
class ArchObject;
struct SeedFileLine;

// Segmentation of one jaw at a time. This part holds the seeds: picking them
// on the jaw (steps 3 / 9), inserting, deleting and clearing them, the seeds
// proposed by the detection service, finishing the picking (six reference
// points) and the seed files. Every operation on a jaw other than 0 and 1
// does nothing (and answers false).
class MOLVRALIB_API SplitTeethFB : public AbstractFunctionBlock {
 public:
  // A jaw holds one seed per tooth at most.
  static constexpr int kMaxSeedsPerJaw = 16;

  SplitTeethFB();
  ~SplitTeethFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;

 protected:
  void OnFBExit() override;

 public:
  void OnFBOpen() override;
  void OnFBClose() override;

  void SetSplitUpper();
  void SetSplitLower();
  ArchType GetSplitArch() const { return m_arch; }

  // Adds (or in insert mode inserts) a seed at the jaw point under the
  // display position; false outside steps 3 / 9 or when the jaw is missed.
  bool PickSeedPoint(int x, int y);
  // id < 1: 16 x jaw + count + 1. Refused while the jaw has reference points
  // or already holds 16 seeds.
  bool AddToothSeedPoint(ArchType arch, ToothID id, double x, double y, double z);
  // Between its neighbours along the arch, renumbering them to make room;
  // ids stay within the jaw.
  bool InsertToothSeedPoint(ArchType arch, double x, double y, double z);
  // An index out of range does nothing.
  void DeleteSeed(ArchType arch, int i);
  // -1: the block's jaw.
  void ClearAllSeeds(ArchType arch);
  virtual void EditSeed();
  virtual void OnFinishPickSeedPoint(ArchType arch);
  // Keys are FDI numbers ("11".."48"); only finite points near the jaw count,
  // each moved onto the nearest jaw vertex.
  void SetPredictionSeedPointFromAI(ArchType arch, std::map<std::string, CVector3d> predictions, bool success);
  void OnPickSeedPoint(bool forward);
  void StartSplit();
  void EnableCameraRotate(bool on);
  bool GetIsFinishPickSeedPoint();
  vtkSmartPointer<vtkPolyData> GetUpArchPolyData();
  vtkSmartPointer<vtkPolyData> GetDownArchPolyData();
  void SetSeedActorsVisible(ArchType arch, bool visible);
  void SetDragInfectRange(int range) { m_dragRange = range; }
  int GetDragInfectRange() const { return m_dragRange; }
  // Deletes a folder inside the case work folder; never the case folder
  // itself, nothing outside it, no parent folders.
  bool deleteDir(const std::string& path);

  void UpdateProgress(int percent);
  double GetProgressValue() const { return m_lastProgress.percent; }

  // The seeds in ascending tooth id, their cutting-line records moved along.
  void SortSeedsAndLines(ArchType arch);
  // Shows or hides the jaw's control spheres, line tubes and boundary actors.
  void SetCuttingLineVisible(bool spheres, bool lines, bool boundaries);

  // The seed file of a jaw: written through a temporary; a jaw without seeds
  // leaves its file as it is. The reader appends the stored seeds (callers
  // clear the jaw first); it refuses, changing nothing, a damaged file, a jaw
  // with reference points and seeds that would make more than 16.
  void RecordSeedAndCuttingline(ArchType arch);
  bool LoadSeedAndCuttingLineFromFile(ArchType arch);
  // The text record of the block's jaw's cutting lines (a jaw without seeds
  // leaves it as it is); blocks beyond the jaw's seeds are not read.
  void RecordCuttingline();
  bool LoadCuttingLineFromFile(ArchType arch);

  // The wizard's steps into a phase of the block's jaw (cutting lines 5 / 11,
  // result 6 / 12). Forward answers false when the phase cannot be entered.
  bool OnGoForward();
  bool OnGoBack();
  // One segmentation run; false when a seed was refused or teeth failed.
  // Teeth whose gum stayed open are named to the user (SC_MESSAGE_BOX) once
  // the forward step that ran it has ended.
  bool SplitTeeth1();
  void CreateToothCoordinate();
  void UpdateTeethType();
  void RemoveAllTooth();
  void SetTeethActorVisible(ArchType arch, bool visible);
  void CreateTeethCuttingLine();
  // One local patch per seed, cut on one thread each (on the calling thread
  // when a thread cannot start).
  void ClipTeethPd();
  static void ClipSingleToothPd(vtkSmartPointer<vtkPolyData> jaw, vtkSmartPointer<vtkCellLocator> locator,
                                CVector3d seed, vtkSmartPointer<vtkPolyData> patch);
  // Null deselects.
  void SelectBoundarySphere(vtkSmartPointer<vtkActor> sphere);
  void UpdataBoundarySpherePos(CVector3d picked);
  void GetSphereIndex(vtkSmartPointer<vtkActor> sphere, int& line, int& index);
  int GetSelectedLine() const { return m_selectedLine; }
  // Segmenter debug and training dumps go into the case folder, which data
  // sync uploads; off unless a developer turns them on.
  void SetSegmenterDebugOutput(bool on) { m_segmenterDebugOutput = on; }
  // Where the runs get their segmenter; null restores the real one.
  using SegmenterFactory = std::function<std::unique_ptr<CSegmentArchPolyData>()>;
  void SetSegmenterFactory(SegmenterFactory factory) { m_segmenterFactory = std::move(factory); }

  std::vector<CuttingLineInfo>& GetCuttingLines(ArchType arch) { return m_cuttingLines[arch == kLowerArch ? 1 : 0]; }
  bool GetLinesReady(ArchType arch) const { return IsJaw(arch) && m_linesReady[arch]; }
  bool GetInsertMode() const { return m_insertMode; }
  vtkCellPicker* GetSpherePicker() const { return m_spherePicker; }

  // Path of the jaw's seed file and text record in the work folder (UTF-8);
  // empty for another jaw or without a work folder.
  std::string SeedFilePath(ArchType arch) const;
  std::string LineRecordPath(ArchType arch) const;

 private:
  static bool IsJaw(ArchType arch) { return arch == kUpperArch || arch == kLowerArch; }
  // The case work folder in UTF-8, as the file functions take it.
  std::string WorkFolder() const;
  SeedObject* Seeds(ArchType arch);
  ArchObject* Jaw(ArchType arch);
  vtkRenderer* MainRenderer() const;
  OperateStep Step() const;
  vtkSmartPointer<vtkActor> MakeSeedMarker(double x, double y, double z);
  // Control spheres and tube of cutting line i, shown and registered.
  void BuildCuttingLine(ArchType arch, int i, const std::vector<CVector3d>& positions);
  void ReleaseCuttingLine(CuttingLineInfo& record);
  void SetSplitArch(ArchType arch);
  void SetJawCuttingLineVisible(ArchType arch, bool spheres, bool lines, bool boundaries);
  // Id and position of a seed inserted at q.
  void PlanInsertion(ArchType arch, const CVector3d& q, int& position, int& id);
  void MakeRoomForInsertion(ArchType arch, int lower, int position, int& id);
  bool SnapToJaw(ArchType arch, const CVector3d& point, CVector3d& snapped);

  ArchType m_arch = kBothArch;
  int m_pressPosition[2] = {0, 0};
  int m_selectedLine = -1;
  vtkSmartPointer<vtkActor> m_selectedSphere;
  std::vector<CuttingLineInfo> m_cuttingLines[2];
  vtkSmartPointer<vtkCellPicker> m_spherePicker;
  vtkSmartPointer<vtkPolyData> m_sphereShape;  // shared by the control spheres, never changed
  int m_dragRange = 2;
  bool m_insertMode = false;
  ProgressInfo m_lastProgress{"", 1};
  bool m_linesReady[2] = {false, false};
  bool m_segmenterDebugOutput = false;
  SegmenterFactory m_segmenterFactory;
  std::string m_runFailure;  // what the last run could not do, for the user; empty for nothing
  // Per jaw, so that a run after one dragged line cuts only that crown.
  std::shared_ptr<CSegmentArchPolyData::RunCache> m_segmentationCache[2];
  // The last trace of each jaw's cutting lines: after a seed moves, only its
  // line and its neighbours' are traced again; the jaw's surface data are
  // kept for the traces, and a locator of it for the spheres.
  struct LineTrace {
    const void* jaw = nullptr;
    vtkMTimeType time = 0;
    std::vector<int> ids;
    std::vector<CVector3d> seeds, references;
    std::vector<vtkSmartPointer<vtkPoints>> lines;
  };
  LineTrace m_lastTrace[2];
  std::shared_ptr<CCrownBoundaryLine::TraceCache> m_traceCache[2];
  vtkSmartPointer<vtkCellLocator> m_surfaceLocator[2];
  const void* m_surfaceLocatorJaw[2] = {nullptr, nullptr};
  vtkMTimeType m_surfaceLocatorTime[2] = {0, 0};
  // The jaw whose cells and links the patches' threads last had built.
  const void* m_linksJaw[2] = {nullptr, nullptr};
  vtkMTimeType m_linksTime[2] = {0, 0};
  struct CellGrid;
  std::shared_ptr<const CellGrid> m_patchGrid[2];
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SplitTeethFB)
