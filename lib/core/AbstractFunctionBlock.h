#pragma once

#include <vector>

#include "core/FunctionBlockType.h"
#include "core/MolvraLibExport.h"
#include "core/Subject.h"
#include "core/ToothID.h"

class RenderWindowManager;
class FunctionBlockManager;
class MolvraData;

// Base of every editing tool of the library. Input handlers return true when
// the block consumed the event; the manager then offers it to no later block.
class MOLVRALIB_API AbstractFunctionBlock : public Subject {
 public:
  AbstractFunctionBlock() = default;
  ~AbstractFunctionBlock() override;

  virtual bool MousePress(MouseEvent button);
  virtual bool MouseDoublePress(MouseEvent button);
  virtual bool MouseRelease(MouseEvent button);
  virtual bool KeyPress();
  virtual bool KeyRelease();
  virtual bool MouseMove();
  virtual bool MousePressMove(MouseEvent button);
  virtual bool MouseMiddleButtonUp();
  virtual bool MouseMiddleButtonDown();
  virtual bool MouseWheelRolling(bool forward);
  virtual void OnTeethMove(const std::vector<ToothID>& teeth);
  virtual void OnArchVisible(const ArchType& arch);
  virtual void OnViewChange();
  // A jaw was moved as a whole.
  virtual void OnArchMove();
  virtual void OnPullOutTooth(const ToothID& id);
  virtual void OnUnPullOutTooth(const ToothID& id);
  virtual void OnToothSelect(const ToothID& id);
  virtual void OnCancelToothSelect();
  virtual void OnSetSingleToothVisible(bool visible);
  virtual void OnResizeEvent(int width, int height);

 protected:
  virtual void OnFBInit();
  virtual void OnFBExit();

 public:
  virtual void OnFBOpen() = 0;
  virtual void OnFBClose() = 0;

  void InitFunctionBlock();
  void OpenFunctionBlock();
  void CloseFunctionBlock();
  void ExitFunctionBlock();

  bool GetIsFBOpened() const { return m_opened; }
  bool GetIsFBInitialised() const { return m_initialised; }
  FunctionBlockType GetType() const { return m_type; }
  FunctionBlockPriority GetPriority() const { return m_priority; }

  // 0 upper only, 1 lower only, 2 both, -1 none.
  int GetExistArch() const;
  // True when the case holds both jaws or exactly that jaw.
  bool GetArchExist(ArchType arch) const;
  void Render();

  void SetRenderWindowManager(RenderWindowManager* manager) { m_renderWindowManager = manager; }
  void SetFunctionBlockManager(FunctionBlockManager* manager) { m_functionBlockManager = manager; }
  void SetMolvraData(MolvraData* data) { m_molvraData = data; }

 protected:
  bool m_initialised = false;
  bool m_opened = false;
  FunctionBlockType m_type = FB_NONE;  // written by the concrete constructor
  FunctionBlockPriority m_priority = FB_PRIORITY_DEFAULT;
  RenderWindowManager* m_renderWindowManager = nullptr;
  FunctionBlockManager* m_functionBlockManager = nullptr;
  MolvraData* m_molvraData = nullptr;
};
