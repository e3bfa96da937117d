/*
 * Puts the key-point block into a synthetic case and exposes what it sends and stores.
 * KeyPointCase builds the case, registers the block, routes key presses to the manager and then
 * attaches the message log. Tests drive the block directly or through the scene, then check the
 * log and the files read back from the case folder. The subclass opens up the protected steps
 * without changing them.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include "ai/AIProcessFB.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/Subject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace molvra::test {

// The key-point block with its protected file and list steps reachable, as a
// subclass reaches them.
class KeyPointBlock : public AIProcessFB {
 public:
  using AIProcessFB::GetSphereActorInfo;
  using AIProcessFB::OnFBExit;
  using AIProcessFB::SaveDataInfoToJsonFile;
  using AIProcessFB::SaveKeyPointsToJsonFile;
  using AIProcessFB::SetKeyPoints;
  using AIProcessFB::UpdateToothCoordinate;
  // Hands the work over from another thread, as the worker does.
  void HandOverFromWorker(std::function<void()> work) {
    // Joining at once lets the lambda hold work by reference, as the argument outlives the thread.
    // On return the hand-over call has finished.
    std::thread worker([this, &work] { HandOver(std::move(work)); });
    worker.join();
  }
};

// Records the block's messages in order.
class MessageLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    // The id is stored before onMessage runs, but the payload only afterwards, so the callback
    // sees the message in contents and not yet in uploads, caseIds or archTypes. Payloads are
    // copied because an upload's is valid only during the notification; a null one leaves just the
    // id.
    contents.push_back(content);
    if (onMessage) onMessage(content);
    if (content == SC_AI_UPLOAD_TEETH && payload) uploads.push_back(*static_cast<UploadTeethInfo*>(payload));
    if (content == SC_AI_REQUEST_KEY_POINTS && payload) caseIds.push_back(*static_cast<std::string*>(payload));
    if (content == SC_AI_REQUEST_DENTAL_ARCH && payload)
      archTypes.push_back(static_cast<DentalArchRequestInfo*>(payload)->dentalArchType);
  }
  std::vector<int> contents;
  std::vector<UploadTeethInfo> uploads;
  std::vector<std::string> caseIds;
  std::vector<int> archTypes;
  std::function<void(int)> onMessage;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The marker tells a file that cannot be opened from an empty one, which gives an empty string.
  // Binary mode keeps line ends as stored.
  if (!file) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SafeFileWriter writer(path);
  // A failed ASSERT returns from this function only; the calling test goes on, marked as failed.
  ASSERT_TRUE(writer.IsOpen()) << path;
  writer.Stream() << bytes;
  ASSERT_TRUE(writer.Commit()) << path;
}

// The synthetic two-jaw case (teeth 3-14 and 19-30) in a 3-D view, with the
// key-point block registered and observed.
class KeyPointCase {
 public:
  explicit KeyPointCase(const SyntheticCaseOptions& options = SyntheticCaseOptions()) {
    BuildSyntheticCase(scene.data, scene.folder, "case_2600", options);
    block = scene.Register(new KeyPointBlock);
    scene.view.GetInteractorStyle()->SetFunctionBlockManager(&scene.manager);
    // Keys reach the blocks as the main window forwards them.
    m_keys->SetClientData(&scene.manager);
    // VTK takes a plain function pointer here, so the lambda can capture nothing and gets the
    // manager as client data.
    m_keys->SetCallback([](vtkObject*, unsigned long, void* manager, void*) {
      static_cast<FunctionBlockManager*>(manager)->KeyPress();
    });
    scene.interactor->AddObserver(vtkCommand::KeyPressEvent, m_keys);
    // Attached last, so messages sent while the block was being registered are not in the log.
    block->AddObserver(&messages);
  }
  // The log is destroyed before the scene, so the block must drop its pointer to it first.
  ~KeyPointCase() { block->RemoveObserver(&messages); }

  MouthObject* Mouth() { return scene.data.GetMouthObject(); }
  std::string Path(const std::string& name) const { return scene.folder + name; }
  std::string DataInfo() const { return ReadBytes(Path("record/AiDataInfo.json")); }
  std::string StoredKeyPoints() const { return ReadBytes(Path("UserDataInfo/KeyPoints.dat")); }
  // Counts everything in the renderer, the case's own props included, so compare it with an
  // earlier count.
  int Props() const { return scene.Renderer()->GetViewProps()->GetNumberOfItems(); }

  BlockScene scene{"key-points"};
  KeyPointBlock* block = nullptr;
  MessageLog messages;

 private:
  vtkNew<vtkCallbackCommand> m_keys;
};

}  // namespace molvra::test
