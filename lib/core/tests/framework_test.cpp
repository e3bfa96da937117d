/*
 * Checks the open and init flags of a function block and the observer list of a subject, each on
 * its own without a manager. RecordingBlock appends a "type:hook" entry to a log owned by the
 * test, so one comparison shows which hooks ran, how often and in what order. The subject tests
 * use an observer that keeps each call it receives and can run a callback in the middle of a
 * notification.
 */
#include <gtest/gtest.h>

#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "RecordingBlock.h"

namespace {

class RecordingObserver : public Observer {
 public:
  // The call is stored before the callback runs, so onUpdate may change the subject's observer
  // list while the notify loop is still active.
  void Update(const SubjectContent& content, void* payload) override {
    calls.push_back({content, payload});
    if (onUpdate) onUpdate();
  }
  std::vector<std::pair<SubjectContent, void*>> calls;
  std::function<void()> onUpdate;
};

TEST(FunctionBlock, FlagGuardsRunHooksOnce) {
  std::vector<std::string> log;
  RecordingBlock block(FB_SPLIT_TEETH, &log);
  block.OpenFunctionBlock();
  block.OpenFunctionBlock();
  block.CloseFunctionBlock();
  block.CloseFunctionBlock();
  // The block is closed by now, yet OnFBInit still runs once: init is guarded by its own flag and
  // does not depend on the open flag.
  block.InitFunctionBlock();
  block.InitFunctionBlock();
  EXPECT_EQ(log, (std::vector<std::string>{"4:OnFBOpen", "4:OnFBClose", "4:OnFBInit"}));
}

TEST(FunctionBlock, ExitAlwaysRunsAndLeavesOpenFlag) {
  std::vector<std::string> log;
  RecordingBlock block(FB_MOVE_TOOTH, &log);
  block.ExitFunctionBlock();  // never initialised
  EXPECT_EQ(log, (std::vector<std::string>{"7:OnFBExit"}));
  EXPECT_FALSE(block.GetIsFBInitialised());

  block.OpenFunctionBlock();
  block.InitFunctionBlock();
  block.ExitFunctionBlock();
  // Exit resets only the initialised flag. Closing is a separate step.
  EXPECT_TRUE(block.GetIsFBOpened());
  EXPECT_FALSE(block.GetIsFBInitialised());
  log.clear();
  block.InitFunctionBlock();  // once per opened case
  EXPECT_EQ(log, (std::vector<std::string>{"7:OnFBInit"}));
}

class FlagProbe : public RecordingBlock {
 public:
  using RecordingBlock::RecordingBlock;
  // Samples the flag inside the hook, because after OpenFunctionBlock returns it would be true
  // whichever way round the flag and the hook came.
  void OnFBOpen() override { openedSeen = GetIsFBOpened(); }
  bool openedSeen = false;
};

TEST(FunctionBlock, HookSeesNewFlag) {
  std::vector<std::string> log;
  FlagProbe block(FB_GRID, &log);
  block.OpenFunctionBlock();
  EXPECT_TRUE(block.openedSeen);
}

TEST(FunctionBlock, BaseHandlersConsumeNothing) {
  struct Plain : AbstractFunctionBlock {
    void OnFBOpen() override {}
    void OnFBClose() override {}
  } block;
  EXPECT_EQ(block.GetType(), FB_NONE);
  EXPECT_EQ(block.GetPriority(), 0);
  EXPECT_FALSE(block.MousePress(MOUSE_LEFT));
  EXPECT_FALSE(block.MouseRelease(MOUSE_RIGHT));
  EXPECT_FALSE(block.KeyPress());
  EXPECT_FALSE(block.MouseMove());
  EXPECT_FALSE(block.MousePressMove(MOUSE_MIDDLE));
  EXPECT_FALSE(block.MouseWheelRolling(true));
}

// Blocks are built and driven without a window in the library's own tools and
// tests; a render request then has nothing to draw.
TEST(FunctionBlock, RenderWithoutAWindowDoesNothing) {
  struct Plain : AbstractFunctionBlock {
    void OnFBOpen() override {}
    void OnFBClose() override {}
  } block;
  block.Render();  // crashed on the missing window before
  EXPECT_FALSE(block.GetIsFBOpened());
}

TEST(FunctionBlock, ArchExistFollowsCase) {
  struct Case {
    bool upper, lower;
    int exist;
    bool upperAsked, lowerAsked;
  };
  // The exist codes are 2 for both arches, 0 for upper only, 1 for lower only and -1 for none.
  // With code 2, GetArchExist must be true for either arch, so comparing the code with the asked
  // arch is not enough.
  const Case cases[] = {{true, true, 2, true, true},
                        {true, false, 0, true, false},
                        {false, true, 1, false, true},
                        {false, false, -1, false, false}};
  for (const auto& c : cases) {
    MolvraData data;
    data.GetMouthObject()->GetArchObject(kUpperArch)->SetArchExist(c.upper);
    data.GetMouthObject()->GetArchObject(kLowerArch)->SetArchExist(c.lower);
    std::vector<std::string> log;
    RecordingBlock block(FB_GRID, &log);
    block.SetMolvraData(&data);
    EXPECT_EQ(block.GetExistArch(), c.exist);
    EXPECT_EQ(block.GetArchExist(kUpperArch), c.upperAsked);
    EXPECT_EQ(block.GetArchExist(kLowerArch), c.lowerAsked);
  }
  std::vector<std::string> log;
  RecordingBlock withoutCase(FB_GRID, &log);
  EXPECT_EQ(withoutCase.GetExistArch(), -1);
  EXPECT_FALSE(withoutCase.GetArchExist(kUpperArch));
}

TEST(Subject, ObserverListRules) {
  Subject subject;
  RecordingObserver a, b;
  subject.NotifyObserver(SC_PROGRESS, nullptr);  // no observers: nothing happens
  // The duplicate add, the null add and the two odd removals must leave the list as a and b,
  // giving each one call below.
  subject.AddObserver(&a);
  subject.AddObserver(&a);
  subject.AddObserver(nullptr);
  subject.AddObserver(&b);
  subject.RemoveObserver(nullptr);
  RecordingObserver stranger;
  subject.RemoveObserver(&stranger);

  int payload = 5;
  subject.NotifyObserver(SC_MESSAGE_BOX, &payload);
  ASSERT_EQ(a.calls.size(), 1u);
  ASSERT_EQ(b.calls.size(), 1u);
  EXPECT_EQ(a.calls[0].first, SC_MESSAGE_BOX);
  EXPECT_EQ(a.calls[0].second, &payload);

  subject.RemoveObserver(&a);
  subject.NotifyObserver(SC_PROGRESS, nullptr);
  EXPECT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(b.calls.size(), 2u);
}

TEST(Subject, ObserverAddedDuringNotifyIsCalledInSamePass) {
  Subject subject;
  RecordingObserver first, late;
  // A loop over a copy of the list would leave late with no calls, so the pass has to cope with
  // the list growing under it.
  first.onUpdate = [&] { subject.AddObserver(&late); };
  subject.AddObserver(&first);
  subject.NotifyObserver(SC_PROGRESS, nullptr);
  EXPECT_EQ(late.calls.size(), 1u);
}

}  // namespace
