#pragma once

#include <map>
#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockType.h"
#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class RenderWindowManager;
class MolvraData;

// Holds one block per type, offers input events to the blocks in dispatch
// order until one consumes them, fans out case events and keeps the case's
// workflow step. The process uses the one instance of GetInstance; tests may
// build their own.
class MOLVRALIB_API FunctionBlockManager {
 public:
  static FunctionBlockManager* GetInstance();

  FunctionBlockManager();
  ~FunctionBlockManager();
  FunctionBlockManager(const FunctionBlockManager&) = delete;
  FunctionBlockManager& operator=(const FunctionBlockManager&) = delete;

  // First registration of a type wins; a refused block is not taken.
  void RegisterGenerator(AbstractFunctionBlock* block);
  AbstractFunctionBlock* GetFunctionBlock(const FunctionBlockType& type) const;
  void OpenFunctionBlcok(const FunctionBlockType& type);
  void CloseFunctionBlock(const FunctionBlockType& type);
  void InitFunctionBlcok(const FunctionBlockType& type);
  bool IsOpenFunctionBlcok(const FunctionBlockType& type) const;

  void SetRenderWindowManager(RenderWindowManager* manager);
  void SetMolvraData(MolvraData* data);
  RenderWindowManager* GetRenderWindowManager() const { return m_renderWindowManager; }
  MolvraData* GetMolvraData() const { return m_molvraData; }
  void SetScreenScaleFactor(double factor) { m_screenScaleFactor = factor; }
  double GetScreenScaleFactor() const { return m_screenScaleFactor; }
  void Render();

  void SetOperateStep(OperateStep step) { m_operateStep = step; }
  const OperateStep& GetOperateStep() const { return m_operateStep; }
  void SetUpdatedOperateStep(ArchType arch, OperateStep step) { m_updatedOperateSteps[arch] = step; }
  const OperateStep& GetUpdatedOperateStep(ArchType arch) { return m_updatedOperateSteps[arch]; }
  std::size_t GetUpdatedOperateStepCount() const { return m_updatedOperateSteps.size(); }
  MouseState GetMouseState() const { return m_mouseState; }

  // Input events.
  void MousePress(MouseEvent button);
  void MouseDoublePress(MouseEvent button);
  void MouseRelease(MouseEvent button);
  void MouseMove();
  // True when a block other than the IPR block consumed the drag.
  bool MousePressMove(MouseEvent button);
  // The three below answer false when a block other than the IPR block
  // consumed the event (the inverse sense; no caller reads it).
  bool MouseMiddleButtonDown();
  bool MouseMiddleButtonUp();
  bool MouseWheelRolling(bool forward);
  void KeyPress();
  void KeyRelease();

  // Case events.
  void OnTeethMove(const std::vector<ToothID>& teeth);
  void OnArchVisible(const ArchType& arch);
  void OnViewChange();
  void OnPullOutTooth(const ToothID& id);
  void OnUnPullOutTooth(const ToothID& id);
  void OnToothSelect(const ToothID& id);
  void OnCancelToothSelect();
  void OnSetSingleToothVisible(bool visible);
  void OnResizeEvent(int width, int height);

  void InitFunctionBlockAfterLoadData();
  void CloseCaseData();

 private:
  void CreateEventDistributeList();
  // Offers an event to the IPR block always (result ignored) and to every
  // other opened block until one returns true; true when one did.
  template <typename Call>
  bool OfferWithIprAlways(Call call);

  std::map<FunctionBlockType, AbstractFunctionBlock*> m_blocks;
  std::vector<AbstractFunctionBlock*> m_eventList;
  OperateStep m_operateStep = 0;
  RenderWindowManager* m_renderWindowManager = nullptr;
  MolvraData* m_molvraData = nullptr;
  std::map<ArchType, OperateStep> m_updatedOperateSteps{{kUpperArch, 0}, {kLowerArch, 0}};
  MouseState m_mouseState = MOUSE_STATE_IDLE;
  double m_screenScaleFactor = 0.0;
};

// Load-time registration of one block of a class. Every source unit that
// includes a block's header registers a prototype; the first one wins and the
// others are refused and deleted. True when the block was taken.
MOLVRALIB_API bool RegisterFunctionBlockPrototype(AbstractFunctionBlock* block);

#define MOLVRA_REGISTER_FUNCTION_BLOCK(Class)                                                                 \
  namespace {                                                                                                 \
  [[maybe_unused]] const bool kFunctionBlockRegistered_##Class = ::RegisterFunctionBlockPrototype(new Class); \
  }
