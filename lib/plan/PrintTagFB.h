#pragma once

#include <string>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Placing the print tags: with tooth-tag or gingiva-tag mode armed, a click
// (press and release less than 5 pixels apart) on a tooth or on the gum
// places that jaw's tag in the case's PrintTagObject and previews it on the
// picked actor. The gingiva mode is served first; each mode disarms once it
// has placed its tag.
class MOLVRALIB_API PrintTagFB : public AbstractFunctionBlock {
 public:
  PrintTagFB();
  ~PrintTagFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBInit() override;
  void OnFBOpen() override;
  void OnFBClose() override;
  // The closed case's gums leave the picker's list (and with them their
  // meshes); the next case's start makes a new list.
  void OnFBExit() override;

  void SetPrintToothTag(bool on) { m_isPrintToothTag = on; }
  void SetPrintGingivaTag(bool on) { m_isPrintGingivaTag = on; }
  bool GetPrintToothTag() const { return m_isPrintToothTag; }
  bool GetPrintGingivaTag() const { return m_isPrintGingivaTag; }
  void SetTextOnGingiva(std::string text);
  // The gingiva preview's text: the acronym's first 3 bytes, then
  // "000000-1-U00" or "000000-1-L00".
  std::string GingivaPreviewText(ArchType jaw) const;
  vtkActor* GetToothTagActor(ArchType jaw) const { return IsJaw(jaw) ? m_toothTagActors[jaw].Get() : nullptr; }
  vtkActor* GetGingivaTagActor(ArchType jaw) const { return IsJaw(jaw) ? m_gingivaTagActors[jaw].Get() : nullptr; }

 private:
  static bool IsJaw(ArchType jaw) { return jaw == kUpperArch || jaw == kLowerArch; }
  bool PlaceGingivaTag(int x, int y);
  bool PlaceToothTag(int x, int y);

  vtkSmartPointer<vtkActor> m_toothTagActors[2];
  vtkSmartPointer<vtkActor> m_gingivaTagActors[2];
  vtkSmartPointer<vtkPolyData> m_toothTagPolyData[2];
  vtkSmartPointer<vtkPolyData> m_gingivaTagPolyData[2];
  int m_pressPosition[2] = {0, 0};
  vtkSmartPointer<vtkCellPicker> m_gingivaPicker;
  bool m_isPrintToothTag = false;
  bool m_isPrintGingivaTag = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(PrintTagFB)
