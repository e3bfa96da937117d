#include "core/AbstractFunctionBlock.h"

#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"

AbstractFunctionBlock::~AbstractFunctionBlock() = default;

bool AbstractFunctionBlock::MousePress(MouseEvent) { return false; }
bool AbstractFunctionBlock::MouseDoublePress(MouseEvent) { return false; }
bool AbstractFunctionBlock::MouseRelease(MouseEvent) { return false; }
bool AbstractFunctionBlock::KeyPress() { return false; }
bool AbstractFunctionBlock::KeyRelease() { return false; }
bool AbstractFunctionBlock::MouseMove() { return false; }
bool AbstractFunctionBlock::MousePressMove(MouseEvent) { return false; }
bool AbstractFunctionBlock::MouseMiddleButtonUp() { return false; }
bool AbstractFunctionBlock::MouseMiddleButtonDown() { return false; }
bool AbstractFunctionBlock::MouseWheelRolling(bool) { return false; }
void AbstractFunctionBlock::OnTeethMove(const std::vector<ToothID>&) {}
void AbstractFunctionBlock::OnArchVisible(const ArchType&) {}
void AbstractFunctionBlock::OnViewChange() {}
void AbstractFunctionBlock::OnArchMove() {}
void AbstractFunctionBlock::OnPullOutTooth(const ToothID&) {}
void AbstractFunctionBlock::OnUnPullOutTooth(const ToothID&) {}
void AbstractFunctionBlock::OnToothSelect(const ToothID&) {}
void AbstractFunctionBlock::OnCancelToothSelect() {}
void AbstractFunctionBlock::OnSetSingleToothVisible(bool) {}
void AbstractFunctionBlock::OnResizeEvent(int, int) {}
void AbstractFunctionBlock::OnFBInit() {}
void AbstractFunctionBlock::OnFBExit() {}

// The flag changes before the hook runs, so a hook sees the new state.
void AbstractFunctionBlock::InitFunctionBlock() {
  if (m_initialised) return;
  m_initialised = true;
  OnFBInit();
}

void AbstractFunctionBlock::OpenFunctionBlock() {
  if (m_opened) return;
  m_opened = true;
  OnFBOpen();
}

void AbstractFunctionBlock::CloseFunctionBlock() {
  if (!m_opened) return;
  m_opened = false;
  OnFBClose();
}

// Runs the hook whatever the flags: only a few types are ever initialised.
void AbstractFunctionBlock::ExitFunctionBlock() {
  OnFBExit();
  m_initialised = false;
}

// A block that has no case yet has no jaw.
int AbstractFunctionBlock::GetExistArch() const { return m_molvraData ? m_molvraData->GetExistArch() : kNoArch; }

bool AbstractFunctionBlock::GetArchExist(ArchType arch) const {
  int exist = GetExistArch();
  return exist == kBothArch || (arch != kNoArch && exist == arch);
}

// A block driven without a window (tools, headless runs) has nothing to draw.
void AbstractFunctionBlock::Render() {
  if (m_renderWindowManager) m_renderWindowManager->Render();
}
