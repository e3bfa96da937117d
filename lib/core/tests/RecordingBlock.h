/*
 * Stands in for a function block and writes down the calls it gets, so a test can check which
 * blocks were called and in what order. Several blocks can append to one log, where the type
 * number at the front of an entry tells them apart. The overrides all go through Record, whose
 * answer decides whether an event is consumed.
 */
#pragma once

#include <string>
#include <vector>

#include "core/AbstractFunctionBlock.h"

// A block of any type that records every call it receives into a shared log
// ("<type>:<call>") and consumes the events it is told to.
class RecordingBlock : public AbstractFunctionBlock {
 public:
  // The log is not owned and has to outlive the block.
  RecordingBlock(FunctionBlockType type, std::vector<std::string>* log) : m_log(log) { m_type = type; }

  // Read at each call, so a test can switch it between events.
  bool consumeAll = false;

  bool MousePress(MouseEvent b) override { return Record("MousePress(" + std::to_string(b) + ")"); }
  bool MouseDoublePress(MouseEvent b) override { return Record("MouseDoublePress(" + std::to_string(b) + ")"); }
  bool MouseRelease(MouseEvent b) override { return Record("MouseRelease(" + std::to_string(b) + ")"); }
  bool KeyPress() override { return Record("KeyPress"); }
  bool KeyRelease() override { return Record("KeyRelease"); }
  bool MouseMove() override { return Record("MouseMove"); }
  bool MousePressMove(MouseEvent b) override { return Record("MousePressMove(" + std::to_string(b) + ")"); }
  bool MouseMiddleButtonUp() override { return Record("MiddleUp"); }
  bool MouseMiddleButtonDown() override { return Record("MiddleDown"); }
  bool MouseWheelRolling(bool f) override { return Record(std::string("Wheel(") + (f ? "1" : "0") + ")"); }
  // Notices like this one drop Record's answer, so consumeAll has no effect on them.
  void OnTeethMove(const std::vector<ToothID>&) override { Record("OnTeethMove"); }
  void OnArchVisible(const ArchType& a) override { Record("OnArchVisible(" + std::to_string(a) + ")"); }
  void OnViewChange() override { Record("OnViewChange"); }
  void OnSetSingleToothVisible(bool) override { Record("OnSetSingleToothVisible"); }
  void OnResizeEvent(int, int) override { Record("OnResizeEvent"); }
  void OnFBOpen() override { Record("OnFBOpen"); }
  void OnFBClose() override { Record("OnFBClose"); }

 protected:
  void OnFBInit() override { Record("OnFBInit"); }
  void OnFBExit() override { Record("OnFBExit"); }

 private:
  bool Record(const std::string& call) {
    // A block whose type has the value 3 logs a press of button value 1 as "3:MousePress(1)".
    m_log->push_back(std::to_string(m_type) + ":" + call);
    return consumeAll;
  }
  std::vector<std::string>* m_log;
};
