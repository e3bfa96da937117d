/*
 * Pins down how the function block manager hands events to its blocks: in which order, to closed
 * blocks or only to open ones, when a consumer ends the pass, and what the caller gets back. Each
 * test registers recording blocks that share one log, fires a single event and compares the
 * entries, whose leading number is the block type. Further tests cover the life of a case, from
 * init after loading to closing. The last group attaches a real window and counts how many renders
 * an event causes.
 */
#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "RecordingBlock.h"

namespace {

// A private manager holding recording blocks of the given types.
class DispatchTest : public ::testing::Test {
 protected:
  // The manager owns the block once it is registered, so the returned pointer is for inspection
  // and must not be deleted.
  RecordingBlock* Add(FunctionBlockType type, bool open = false, bool consume = false) {
    auto* block = new RecordingBlock(type, &log);
    block->consumeAll = consume;
    manager.RegisterGenerator(block);
    if (open) block->OpenFunctionBlock();
    return block;
  }
  // The calls of one event, after clearing the open/close records.
  std::vector<std::string> Calls(const std::function<void()>& event) {
    log.clear();
    event();
    // Returns a copy, so a later event cannot alter a result already taken.
    return log;
  }

  std::vector<std::string> log;
  FunctionBlockManager manager;
};

using Log = std::vector<std::string>;

TEST_F(DispatchTest, PressStopsAtFirstConsumerInTypeOrder) {
  // Type 7 is registered before type 4, yet 4 is asked first: the order follows the type number,
  // not the registration. As 4 consumes the press, 7 hears nothing.
  Add(FB_MOVE_TOOTH, true, true);
  Add(FB_SPLIT_TEETH, true, true);
  EXPECT_EQ(Calls([&] { manager.MousePress(MOUSE_LEFT); }), (Log{"4:MousePress(1)"}));
  // The mouse state is updated even though a block consumed the event.
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_PRESS);
  EXPECT_EQ(Calls([&] { manager.MouseDoublePress(MOUSE_LEFT); }), (Log{"4:MouseDoublePress(1)"}));
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_DOUBLE_PRESS);
}

TEST_F(DispatchTest, ClosedBlocksHearNoPress) {
  // This block would consume the press if it were asked. Being closed, it is skipped and does not
  // end the pass.
  Add(FB_SPLIT_TEETH, false, true);
  Add(FB_MOVE_TOOTH, true, false);
  EXPECT_EQ(Calls([&] { manager.MousePress(MOUSE_RIGHT); }), (Log{"7:MousePress(2)"}));
}

// For these events type 17 is exempt from the open check. The closed grid block, type 24, shows
// that the exemption is not general.
TEST_F(DispatchTest, ClosedIprBlockStillHearsMovesWheelAndViewChange) {
  Add(FB_SET_IPR, false);
  Add(FB_GRID, false);
  EXPECT_EQ(Calls([&] { manager.MouseMove(); }), (Log{"17:MouseMove"}));
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_MOVE);
  EXPECT_EQ(Calls([&] { manager.MousePressMove(MOUSE_LEFT); }), (Log{"17:MousePressMove(1)"}));
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_PRESS_MOVE);
  EXPECT_EQ(Calls([&] { manager.MouseMiddleButtonDown(); }), (Log{"17:MiddleDown"}));
  EXPECT_EQ(Calls([&] { manager.MouseMiddleButtonUp(); }), (Log{"17:MiddleUp"}));
  EXPECT_EQ(Calls([&] { manager.MouseWheelRolling(true); }), (Log{"17:Wheel(1)"}));
  EXPECT_EQ(Calls([&] { manager.OnViewChange(); }), (Log{"17:OnViewChange"}));
  // Middle and wheel leave the mouse state alone.
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_PRESS_MOVE);
}

TEST_F(DispatchTest, OpenIprBlockNeverStopsTheEvent) {
  Add(FB_SET_IPR, true, true);
  Add(FB_GRID, true, false);
  Add(FB_AI_PROCESS, true, true);
  Add(FB_ALIGN_PARAMETER, true, true);
  // Type 17 claims the move but its answer is ignored, 24 lets it pass, and 25 consumes it, so the
  // FB_ALIGN_PARAMETER block behind them is not called.
  EXPECT_EQ(Calls([&] { manager.MouseMove(); }), (Log{"17:MouseMove", "24:MouseMove", "25:MouseMove"}));
  EXPECT_TRUE(manager.MousePressMove(MOUSE_LEFT));
  // The return values have opposite senses: MousePressMove gives true when a block consumed the
  // event, while the wheel and middle button calls give false.
  EXPECT_FALSE(manager.MouseWheelRolling(false));
  EXPECT_FALSE(manager.MouseMiddleButtonDown());
}

// The counterpart of the test above: with no consumer that counts, press-move returns false and
// the wheel and middle button calls return true. Callers rely on this difference, so the senses
// cannot be unified here alone.
TEST_F(DispatchTest, ResultsWithNothingConsuming) {
  Add(FB_SET_IPR, true, true);  // its result is ignored
  EXPECT_FALSE(manager.MousePressMove(MOUSE_LEFT));
  EXPECT_TRUE(manager.MouseWheelRolling(true));
  EXPECT_TRUE(manager.MouseMiddleButtonDown());
  EXPECT_TRUE(manager.MouseMiddleButtonUp());
}

// Both blocks are closed. A key press ignores the open flag and goes out in type order, while a
// key release respects the flag.
TEST_F(DispatchTest, KeyPressReachesClosedBlocksKeyReleaseDoesNot) {
  Add(FB_VIRTUAL_ROOT, false);
  Add(FB_GINGIVA, false);
  EXPECT_EQ(Calls([&] { manager.KeyPress(); }), (Log{"5:KeyPress", "11:KeyPress"}));
  EXPECT_TRUE(Calls([&] { manager.KeyRelease(); }).empty());
}

TEST_F(DispatchTest, OnTeethMoveFanOut) {
  Add(FB_ADD_SPROUT_HAT, false);
  Add(FB_OCCLUSAL_INTERFERENCE, false);
  Add(FB_MOVE_ARCH, false);
  Add(FB_GRID, true);
  // An empty list of teeth is dropped before any block is told.
  EXPECT_TRUE(Calls([&] { manager.OnTeethMove({}); }).empty());
  // Three of the four blocks are called, and 8 and 9 are closed, so the receivers are chosen by
  // type and not by the open flag alone.
  EXPECT_EQ(Calls([&] { manager.OnTeethMove({5}); }), (Log{"8:OnTeethMove", "9:OnTeethMove", "24:OnTeethMove"}));
}

TEST_F(DispatchTest, OnArchVisibleDependsOnStep) {
  MolvraData data;
  manager.SetMolvraData(&data);
  for (FunctionBlockType t : {FB_MOVE_TOOTH, FB_ADD_SPROUT_HAT, FB_MOVE_ARCH, FB_ATTACHMENT, FB_SET_IPR}) Add(t);
  Add(FB_GRID, true);

  manager.SetOperateStep(5);
  EXPECT_TRUE(Calls([&] { manager.OnArchVisible(kLowerArch); }).empty());
  // At step 5 the request is dropped entirely: no block is told and the stored visible arch keeps
  // its old value.
  EXPECT_EQ(data.GetVisibleArch(), kBothArch);

  manager.SetOperateStep(16);
  // At step 16 the arch is stored and passed on, and 7, 8, 16 and 17 hear it although they are
  // closed. Only steps 5 and 16 are pinned, not where between them the behaviour changes.
  EXPECT_EQ(Calls([&] { manager.OnArchVisible(kLowerArch); }),
            (Log{"7:OnArchVisible(1)", "8:OnArchVisible(1)", "16:OnArchVisible(1)", "17:OnArchVisible(1)",
                 "24:OnArchVisible(1)"}));
  EXPECT_EQ(data.GetVisibleArch(), kLowerArch);
}

TEST_F(DispatchTest, EveryBlockHearsResizeAndSingleToothVisibility) {
  Add(FB_GRID, false);
  Add(FB_MOVE_TOOTH, true);
  EXPECT_EQ(Calls([&] { manager.OnResizeEvent(10, 20); }), (Log{"7:OnResizeEvent", "24:OnResizeEvent"}));
  EXPECT_EQ(Calls([&] { manager.OnSetSingleToothVisible(true); }),
            (Log{"7:OnSetSingleToothVisible", "24:OnSetSingleToothVisible"}));
}

TEST_F(DispatchTest, UpdatedOperateStepForBothJaws) {
  EXPECT_EQ(manager.GetUpdatedOperateStepCount(), 2u);
  // Reading the step of a key without an entry returns 0 and also adds the entry, which is why the
  // count grows from 2 to 3. This getter therefore changes the manager's state.
  EXPECT_EQ(manager.GetUpdatedOperateStep(kBothArch), 0);
  EXPECT_EQ(manager.GetUpdatedOperateStepCount(), 3u);
  manager.SetUpdatedOperateStep(kUpperArch, 6);
  EXPECT_EQ(manager.GetUpdatedOperateStep(kUpperArch), 6);
}

TEST_F(DispatchTest, InitAfterLoadDataOrder) {
  for (FunctionBlockType t : {FB_MOVE_TOOTH, FB_TOOTH_FEATURES, FB_DENTAL_ARCH, FB_PRINT_TAG, FB_ALIGN_PARAMETER,
                              FB_ALIGN_COLLISION, FB_GRID})
    Add(t);
  manager.SetOperateStep(1);
  // The init order is fixed and is not the type order, as 21 comes after 30 and 31. Move tooth,
  // print tag and grid are left out at step 1.
  EXPECT_EQ(Calls([&] { manager.InitFunctionBlockAfterLoadData(); }),
            (Log{"13:OnFBInit", "30:OnFBInit", "31:OnFBInit", "21:OnFBInit"}));
  // Init runs its hook only while the initialised flag is clear, so the four blocks initialised
  // above must exit first or they would be missing from the second log. Types 7 and 27 have not
  // been initialised yet and need no reset.
  for (FunctionBlockType t : {FB_TOOTH_FEATURES, FB_DENTAL_ARCH, FB_ALIGN_PARAMETER, FB_ALIGN_COLLISION})
    manager.GetFunctionBlock(t)->ExitFunctionBlock();
  manager.SetOperateStep(16);
  EXPECT_EQ(Calls([&] { manager.InitFunctionBlockAfterLoadData(); }),
            (Log{"13:OnFBInit", "27:OnFBInit", "7:OnFBInit", "30:OnFBInit", "31:OnFBInit", "21:OnFBInit"}));
}

TEST_F(DispatchTest, CloseCaseDataClosesOpenAndExitsAll) {
  MolvraData data;
  // Makes GetExistArch differ from -1 beforehand, so the final check can only pass if closing the
  // case resets the model.
  data.GetMouthObject()->GetArchObject(kUpperArch)->SetArchExist(true);
  manager.SetMolvraData(&data);
  RecordingBlock* open = Add(FB_MOVE_TOOTH, true);
  RecordingBlock* closed = Add(FB_GRID, false);
  open->InitFunctionBlock();
  // The closed block gets no OnFBClose but still gets OnFBExit.
  EXPECT_EQ(Calls([&] { manager.CloseCaseData(); }), (Log{"7:OnFBClose", "7:OnFBExit", "24:OnFBExit"}));
  EXPECT_FALSE(open->GetIsFBOpened());
  EXPECT_FALSE(open->GetIsFBInitialised());
  EXPECT_FALSE(closed->GetIsFBInitialised());
  EXPECT_EQ(data.GetExistArch(), -1);  // the case model was closed
}

TEST_F(DispatchTest, RegistrationRulesAndTypeQueries) {
  RecordingBlock* first = Add(FB_GRID);
  auto* second = new RecordingBlock(FB_GRID, &log);
  manager.RegisterGenerator(second);
  // The first block of a type stays registered; a later one does not replace it.
  EXPECT_EQ(manager.GetFunctionBlock(FB_GRID), first);
  delete second;  // a refused block is not taken by the manager

  EXPECT_EQ(manager.GetFunctionBlock(FB_MOVE_TOOTH), nullptr);
  EXPECT_FALSE(manager.IsOpenFunctionBlcok(FB_MOVE_TOOTH));
  manager.OpenFunctionBlcok(FB_MOVE_TOOTH);  // not registered: nothing
  manager.OpenFunctionBlcok(FB_GRID);
  EXPECT_TRUE(manager.IsOpenFunctionBlcok(FB_GRID));
  manager.CloseFunctionBlock(FB_GRID);
  EXPECT_FALSE(manager.IsOpenFunctionBlcok(FB_GRID));
}

TEST_F(DispatchTest, PointersReachEveryBlock) {
  RecordingBlock* block = Add(FB_GRID);
  MolvraData data;
  manager.SetMolvraData(&data);
  // The arch is set after the pointer was handed out, so the block must read the shared case data
  // live and not from a copy.
  data.GetMouthObject()->GetArchObject(kLowerArch)->SetArchExist(true);
  EXPECT_EQ(block->GetExistArch(), kLowerArch);
  manager.SetScreenScaleFactor(1.25);
  EXPECT_DOUBLE_EQ(manager.GetScreenScaleFactor(), 1.25);
}

// Release and teeth-move rendering, counted on a real window.
class DispatchRenderTest : public DispatchTest {
 protected:
  void SetUp() override {
    window->SetOffScreenRendering(0);
    window->SetSize(200, 150);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    manager.SetRenderWindowManager(&renderWindowManager);
    // The callback is a plain function pointer and cannot capture, so the counter reaches it as
    // client data. It is attached after Init, so renders made during set-up are not counted.
    counter->SetClientData(&renders);
    counter->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    window->AddObserver(vtkCommand::RenderEvent, counter);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  vtkNew<vtkCallbackCommand> counter;
  RenderWindowManager renderWindowManager;
  int renders = 0;
};

TEST_F(DispatchRenderTest, UnconsumedReleaseRendersOnce) {
  Add(FB_GRID, true, false);
  manager.MouseRelease(MOUSE_LEFT);
  EXPECT_EQ(renders, 1);
  // The state returns to idle on release whether or not a block consumed it; the next test checks
  // the other case.
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_IDLE);
}

TEST_F(DispatchRenderTest, ConsumedReleaseDoesNotRender) {
  Add(FB_GRID, true, true);
  manager.MouseRelease(MOUSE_LEFT);
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(manager.GetMouseState(), MOUSE_STATE_IDLE);
}

TEST_F(DispatchRenderTest, TeethMoveRendersUnlessEmpty) {
  Add(FB_ADD_SPROUT_HAT);
  manager.OnTeethMove({});
  EXPECT_EQ(renders, 0);
  manager.OnTeethMove({3});
  // One move causes one render for the whole event.
  EXPECT_EQ(renders, 1);
}

}  // namespace
