/*
 * Sets up a scene in which a test can drive an alignment block and see what it did. Build makes
 * the ideal arches, turns them into a case, swaps in the recording alignment object and shows the
 * teeth. From then on, calls made into that object land in its lists, while the listener collects
 * the announced moves. The recorder for two-double messages is separate, and a test attaches it
 * itself. Build has to run first, because the raw pointers are null until then.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkActor.h>

#include "arch/AlignTeethObject.h"
#include "core/AbstractFunctionBlock.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/BlockScene.h"
#include "tests/support/IdealArchCase.h"

// Every move announced through the manager, in order.
class MoveListener : public AbstractFunctionBlock {
 public:
  // Takes the type that Build opens as its last step, which makes this listener the open block.
  MoveListener() { m_type = FB_GRID; }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  void OnTeethMove(const std::vector<ToothID>& teeth) override { announced.push_back(teeth); }
  std::vector<std::vector<ToothID>> announced;
};

// The two-double messages of a block.
class MessageRecorder : public Observer {
 public:
  // Reads two doubles from the payload unchecked, so attach it only to a subject whose messages
  // all carry at least two.
  void Update(const SubjectContent& content, void* payload) override {
    const double* values = static_cast<const double*>(payload);
    messages.push_back({content, values[0], values[1]});
  }
  struct Message {
    SubjectContent id;
    double first, second;
  };
  std::vector<Message> messages;
  int Count(SubjectContent id) const {
    int n = 0;
    for (const Message& m : messages) n += m.id == id;
    return n;
  }
};

// The real alignment object, with the calls a block makes into it written
// down (calls the object makes into itself are not) and the measurements of
// neighbour contacts counted.
class RecordingAlign : public AlignTeethObject {
 public:
  using AlignTeethObject::AlignTeethObject;
  // Names in the order the calls began, with the jaw or tooth id in brackets, such as
  // "CloseGaps(1)". The other arguments are not written down.
  std::vector<std::string> calls;
  int neighbourMeasurements = 0;
  // Runs before an outside reset is recorded or carried out, so a test can still look at the state
  // the reset is about to clear.
  std::function<void()> onReset;

  void ResetMoveRecord() override {
    if (onReset && m_depth == 0) onReset();
    Run("ResetMoveRecord", [&] { AlignTeethObject::ResetMoveRecord(); });
  }
  bool AlignTeethInThreads(int jaw, bool gap) override {
    bool ok = false;
    Run("AlignTeethInThreads(" + std::to_string(jaw) + ")",
        [&] { ok = AlignTeethObject::AlignTeethInThreads(jaw, gap); });
    return ok;
  }
  void MatchArchToOppositeJaw(int jaw) override {
    Run("MatchArchToOppositeJaw(" + std::to_string(jaw) + ")", [&] { AlignTeethObject::MatchArchToOppositeJaw(jaw); });
  }
  void FitArchToTeeth(int jaw) override {
    Run("FitArchToTeeth(" + std::to_string(jaw) + ")", [&] { AlignTeethObject::FitArchToTeeth(jaw); });
  }
  void CloseGaps(int jaw) override {
    Run("CloseGaps(" + std::to_string(jaw) + ")", [&] { AlignTeethObject::CloseGaps(jaw); });
  }
  void AdjustTeethContacts(int jaw, bool incisors) override {
    Run("AdjustTeethContacts(" + std::to_string(jaw) + ")",
        [&] { AlignTeethObject::AdjustTeethContacts(jaw, incisors); });
  }
  // Does not go through Run: it is noted at any depth, in planes instead of calls, with only the x
  // of the origin kept.
  void SetMidPlane(int jaw, CVector3d origin, CVector3d normal) override {
    planes.push_back({jaw, origin[0]});
    AlignTeethObject::SetMidPlane(jaw, origin, normal);
  }
  void SetContactValues(const std::map<int, double>& values) override {
    Run("SetContactValues", [&] { AlignTeethObject::SetContactValues(values); });
  }
  // Counts outside calls only, by the same depth test as Run, but adds no entry to calls.
  void CalcNeighbourCollisions(const std::vector<int>& ids) override {
    if (m_depth == 0) ++neighbourMeasurements;
    AlignTeethObject::CalcNeighbourCollisions(ids);
  }
  bool MoveTeethToContact(int id, double target, std::vector<int>& moved) override {
    bool ok = false;
    Run("MoveTeethToContact(" + std::to_string(id) + ")",
        [&] { ok = AlignTeethObject::MoveTeethToContact(id, target, moved); });
    // Copied whether or not the run succeeded, so after a failure it shows what the base call left
    // in the list.
    lastMoved = moved;
    return ok;
  }
  bool RotateTeethToContact(int id, double target, std::vector<int>& moved, bool check) override {
    bool ok = false;
    Run("RotateTeethToContact(" + std::to_string(id) + ")",
        [&] { ok = AlignTeethObject::RotateTeethToContact(id, target, moved, check); });
    lastMoved = moved;
    return ok;
  }
  struct Plane {
    int jaw;
    double x;
  };
  std::vector<Plane> planes;
  std::vector<int> lastMoved;  // what the last run to a contact returned

 private:
  template <typename F>
  void Run(const std::string& name, F&& call) {
    // The base methods call virtual methods that arrive back in these overrides. Depth is 0 only
    // for a call from outside; while it runs, depth is at least 1 and nested calls add no name.
    // For example, a CloseGaps(0) that itself led to FitArchToTeeth(0) would leave just
    // "CloseGaps(0)".
    if (m_depth == 0) calls.push_back(name);
    ++m_depth;
    call();
    --m_depth;
  }
  // Number of Run calls in progress; 0 means the next call comes from outside the object.
  int m_depth = 0;
};

// A 3-D view over the ideal-arch case (both jaws or one), with its tooth
// actors shown and the interactor style handing events to the scene's
// manager. The alignment object is the recording one.
class AlignBlockTest : public ::testing::Test {
 public:
  void Build(bool perturbed, bool upper = true, bool lower = true,
             const std::function<void(molvra::test::IdealArchOptions&)>& tweak = {}) {
    std::vector<molvra::test::IdealArchOptions> jaws;
    if (upper) jaws.push_back(Jaw(0, perturbed));
    if (lower) jaws.push_back(Jaw(1, perturbed));
    // The tweak comes after the defaults of Jaw, so it can override any of them, and it is applied
    // to each jaw built.
    for (auto& options : jaws)
      if (tweak) tweak(options);
    arches.clear();
    for (const auto& options : jaws) arches.push_back(molvra::test::BuildIdealArch(options));
    std::vector<const molvra::test::IdealArch*> list;
    // Pointers are taken only once arches is full, since a push_back may move the elements and
    // leave earlier pointers dangling.
    for (const auto& arch : arches) list.push_back(&arch);
    molvra::test::BuildIdealArchCase(scene->data, scene->folder, "case_2600", list);
    // Replaces the alignment object after the case is built. The data owns the new one, and align
    // is a plain pointer to it, so the cast below holds because of this line.
    scene->data.SetAlignTeethObject(std::make_unique<RecordingAlign>(&scene->data));
    align = static_cast<RecordingAlign*>(scene->data.GetAlignTeethObject());
    mouth = scene->data.GetMouthObject();
    scene->view.GetInteractorStyle()->SetFunctionBlockManager(&scene->manager);
    for (ToothID id = 1; id <= 32; ++id) {
      // With a single jaw, or teeth left out by a tweak, many of the 32 ids have no tooth.
      if (!mouth->GetToothObject(id)) continue;
      scene->Show(mouth->GetToothObject(id));
      mouth->GetToothObject(id)->GetToothActor()->VisibilityOn();
    }
    listener = scene->Register(new MoveListener);
    scene->manager.OpenFunctionBlcok(FB_GRID);
  }
  static molvra::test::IdealArchOptions Jaw(int jaw, bool perturbed) {
    molvra::test::IdealArchOptions options;
    options.jaw = jaw;
    options.perturbed = perturbed;
    // Only the lower jaw gets a height of its own; the upper keeps the default of the options.
    if (jaw == 1) options.height = -1.0;
    return options;
  }
  ToothObject* Tooth(int fdi) const { return mouth->GetToothObject(FDIToToothID(fdi)); }
  // The signed distance of a pair, measured apart from any block.
  double Distance(ToothID a, ToothID b) const {
    // Each mesh is measured under its tooth's current transform, so moves made since Build count.
    // Both teeth must exist.
    ToothObject* ta = mouth->GetToothObject(a);
    ToothObject* tb = mouth->GetToothObject(b);
    return CPolydataMethods::distance_mesh_2_mesh(ta->GetToothPolyData(), ta->GetCoordinateSystem()->GetTransform(),
                                                  tb->GetToothPolyData(), tb->GetCoordinateSystem()->GetTransform())
        .m_Distance;
  }
  std::string StateFile() const { return scene->folder + "UserDataInfo/EnvironmentStateBeforeClose.dat"; }

  // Declared first and so destroyed last, after the members that refer to things inside it.
  std::unique_ptr<molvra::test::BlockScene> scene = std::make_unique<molvra::test::BlockScene>("align-block");
  std::vector<molvra::test::IdealArch> arches;
  RecordingAlign* align = nullptr;
  MouthObject* mouth = nullptr;
  MoveListener* listener = nullptr;
};
