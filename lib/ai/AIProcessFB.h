#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/fwd.h>
#include <vtkSmartPointer.h>

#include "ai/DentalArchRequestInfo.h"
#include "ai/KeyPointType.h"
#include "ai/UploadTeethInfo.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class vtkActor;
class vtkCellPicker;
class vtkPolyData;
class vtkProp3D;
class vtkRenderWindow;
class vtkRenderer;
class QObject;
class KeyPointPredictor;
class ToothObject;

// The AI key-point block: eight named key points per tooth, shown as spheres
// of radius 0.5 that share their tooth actor's user transform, dragged over
// their own tooth, shown and stored with Ctrl+E, and exchanged with the AI
// alignment service through its observers (SC_AI_UPLOAD_TEETH with an
// UploadTeethInfo, SC_AI_REQUEST_KEY_POINTS with the case id as a
// std::string, SC_AI_REQUEST_DENTAL_ARCH with a DentalArchRequestInfo).
//
// The worker started at open (a deferred run's when it starts) does pure
// work only; what it changes in the scene, the maps, the document or the
// files is handed to the GUI thread through Qt's event loop, and the pending
// hand-overs run at every join (open, close, exit, destruction) before
// anything is cleared.
class MOLVRALIB_API AIProcessFB : public AbstractFunctionBlock {
 public:
  using KeyPointMap = std::map<int, std::map<int, CVector3d>>;
  using ActorMap = std::map<int, std::map<int, vtkSmartPointer<vtkActor>>>;

  AIProcessFB();
  ~AIProcessFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool KeyPress() override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // While set, an opening makes no tooth pictures and starts no key-point
  // run: the run waits for StartPendingKeyPointRun, or for whatever joins
  // the worker first (a close, the next open), so it is never lost. Case
  // entry sets it around its opening, so that the run follows the case's
  // first frame instead of delaying it.
  void SetKeyPointRunDeferred(bool deferred) { m_keyPointRunDeferred = deferred; }
  // The run an opening left waiting, started now; nothing when none waits.
  void StartPendingKeyPointRun();
  bool HasPendingKeyPointRun() const { return m_keyPointRunPending; }

  void SetVisibleKeyPoints(bool show);
  // Mirrors the mesh in the plane z = 0, in place.
  void MirrorPolyDataXOY(vtkSmartPointer<vtkPolyData> mesh);
  std::string GetCaseId() const;

  // Files of the case (W = work folder).
  // Reads "record/AiDataInfo.json" and decides: upload, key-point request or
  // nothing.
  void LoadDataInfoFromFile();
  // "record/<case>_test1.json" into the reference spheres.
  void LoadDataInfoFromVostrand();
  // "AI_data/FeaturePoints.json" into the key points and tooth features.
  void ReadKeyPointsFromFile();
  // The file named by the developer setting Developer/keyPoints2dFile (handed
  // in by the program); an empty name reads nothing.
  void Read2DKeyPointsFromJsonFile();
  static void SetKeyPoints2dFile(const std::string& path);

  // The teeth package and the service's answers.
  void UpLoadTeethToAiServer();
  // The archive path, empty when nothing was packed.
  std::string SaveTeethInfoForAIAlign();
  void FinshUploadTeethToAI(bool ok);
  void RequestKeyPoints();
  void RequestDentalArch();
  // The service's reply text; empty when the request failed.
  void ResponseKeyPointsFromAI(const std::string& reply);
  void ResponseDentalArchFromAI(const std::string& reply);

  // The last texts given to the two reply handlers.
  const std::string& GetLastKeyPointsReply() const { return m_lastKeyPointsReply; }
  const std::string& GetLastDentalArchReply() const { return m_lastDentalArchReply; }

  const KeyPointMap& GetKeyPoints() const { return m_KeyPoints; }
  const ActorMap& GetKeyPointActors() const { return m_KeyPointActors; }
  const ActorMap& GetReferenceKeyPointActors() const { return m_ReferenceKeyPointActors; }
  bool GetIsKeyPointsVisible() const { return m_IsKeyPointsVisible; }
  bool GetIsTeethUploaded() const { return m_IsTeethUploaded; }
  vtkCellPicker* GetKeyPointPicker() const;
  vtkRenderWindow* GetPictureRenderWindow() const;
  // The data-info document as it would be written.
  std::string GetAiDataInfoText() const;

  // Runs the hand-overs the worker queued; the event loop runs them too.
  void RunHandOvers();

 protected:
  void OnFBExit() override;

  void SaveDataInfoToJsonFile(std::string path);
  void SaveKeyPointsToJsonFile(std::string path);
  // A key-point list (reply "data", file "keyPoints") into the store, the
  // markers and the tooth features; nothing while markers exist.
  void SetKeyPoints(const rapidjson::Value& list);
  // The same into the reference spheres, not pickable, without the tooth's
  // transform.
  void SetKeyPointsVTD(const rapidjson::Value& list);
  void SetDentalArch(const rapidjson::Value& value);
  void GetSphereActorInfo(vtkSmartPointer<vtkActor> actor, int& toothId, KeyPointType& type) const;

  // GUI thread, at open: one picture per crown for the local predictor,
  // none when the case holds stored key points.
  void SaveSingleToothPicture();
  // Worker: the stored key points applied, or new ones computed and stored.
  void LoadDataInfoFromLocalAI();
  // Worker: the predictor on the pictures, then the conversion.
  void CalcKeyPointsFromLocalAI();
  // The predictor's entries, eight per picture of the last picture pass and in
  // its order, into points on the crowns, placed on the GUI thread.
  void CovertKeyPoints2DTo3D(rapidjson::Value& data);
  // Queues work of the worker for the GUI thread (Qt's event loop runs it,
  // and so does every join).
  void HandOver(std::function<void()> work);
  // GUI thread: a frame per seed of the jaw from its neighbours and its Mesio
  // and Distant points, written to the seed and the tooth's coordinate system,
  // with a line marker along the first axis until the block closes.
  void UpdateToothCoordinate(ArchType arch);

 private:
  std::string WorkPath() const;
  bool CaseIdUsable() const;
  void JoinWorker();
  void ReleaseMarkers();
  void ClearBlockState();
  void CreatePictureWindow();
  void ApplyKeyPointList(const rapidjson::Value& list, bool reference);
  // A hidden sphere in the main renderer; one that is no reference follows
  // its tooth and can be picked.
  vtkSmartPointer<vtkActor> MakeMarker(ToothObject* tooth, int type, const CVector3d& p, bool reference);
  // Converted key points into the store, the spheres and the tooth features,
  // each tooth's replacing what it had.
  void PlaceKeyPoints(const KeyPointMap& points);
  void RemoveMarkers(std::map<int, vtkSmartPointer<vtkActor>>& markers);
  void HandKeyPointsToFeatures(int toothId);
  bool ApplyStoredKeyPoints();

  KeyPointMap m_KeyPoints;
  std::unique_ptr<rapidjson::Document> m_AiDataInfo;
  bool m_IsTeethUploaded = false;
  ActorMap m_KeyPointActors;
  ActorMap m_ReferenceKeyPointActors;
  std::vector<vtkSmartPointer<vtkActor>> m_ToothCoordinateLines;
  bool m_IsKeyPointsVisible = false;
  vtkSmartPointer<vtkCellPicker> m_KeyPointPicker;
  int m_PressPosition[2] = {0, 0};
  vtkSmartPointer<vtkProp3D> m_SelectedKeyPointActor;
  vtkSmartPointer<vtkRenderer> m_PictureRenderer;
  vtkSmartPointer<vtkRenderWindow> m_PictureRenderWindow;
  std::unique_ptr<std::thread> m_WorkerThread;
  bool m_keyPointRunDeferred = false;
  bool m_keyPointRunPending = false;
  // What the picture pass leaves for the worker: the pictures in order and
  // the worker's own copies of their crowns.
  struct LocalRun;
  std::unique_ptr<LocalRun> m_localRun;
  std::unique_ptr<KeyPointPredictor> m_KeyPointPredictor;

  // What the package step wrote, so that the outcome deletes only that.
  std::vector<std::string> m_packageFiles;

  std::mutex m_handOverMutex;
  std::vector<std::function<void()>> m_handOvers;
  std::unique_ptr<QObject> m_guiContext;

  std::string m_lastKeyPointsReply;
  std::string m_lastDentalArchReply;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AIProcessFB)
