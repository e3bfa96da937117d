#pragma once

#include <map>
#include <memory>
#include <string>

#include <vtkFollower.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"
#include "prepare/ToothIdLabel.h"

class ImageButtonObject;
class SeedObject;

// Relabelling of one jaw's seeds before the cut: a plate with the FDI number,
// a type picture and a leader line per seed in the overlay renderer; a
// selected label offers its neighbouring ids and the type buttons 2, 3, 4; a
// right click offers deletion. Closing writes ids and types back.
class MOLVRALIB_API SetTeethIDAndTypeFB : public AbstractFunctionBlock {
 public:
  SetTeethIDAndTypeFB();
  ~SetTeethIDAndTypeFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent) override { return false; }
  bool KeyPress() override { return false; }
  bool KeyRelease() override { return false; }
  bool MouseMove() override { return false; }
  bool MousePressMove(MouseEvent button) override;
  bool MouseWheelRolling(bool forward) override;
  void OnViewChange() override;
  void OnFBOpen() override;
  void OnFBClose() override;

  void InitToothInfo();
  // Hit codes: a label index, 20 / 21 the lower / higher candidate, 30-32
  // the type buttons, -1 nothing.
  void OnLabelButtonDown(int code);
  // Steps a label's id by +1 or -1, pushing neighbours that would collide.
  void UpdateText(int index, int step);
  void OnDeleteButtonDown();
  void UpdateTeethIdAndTypeToSeedObject();
  void SetFixedView();
  void SetViewZoomFactor(double factor);

  // Overlay drawing.
  void CalculatorScreenPos(const CVector3d& world, CVector3d& display);
  void CalculatorWorldPos(const CVector3d& display, CVector3d& world);
  void CalPosition(int index);
  void Init();
  void InitBackgroud(int index, CVector3d anchor, ToothidOperateType op);
  void InitText(int index, ToothID id, CVector3d anchor);
  void InitLine(int index, CVector3d seedPoint, CVector3d anchor);
  void UpdateAllUI();
  void UpdateBackgroud(int index, ToothidOperateType op);
  void UpdateText(int index, CVector3d colour, bool selected);
  void UpdateTextColor(int index, CVector3d colour);
  void UpdateToothTypePic(int index, bool visible);
  void ShowSelectToothIdInfo(int index);
  void UpdateToothCandidateIds(int index, CVector3d anchor);
  void UpdateToothTypeCondition(int index, CVector3d anchor);
  void SetToothIdInfoVisible(bool visible);
  void SetTeethIdVisible(bool visible);
  void ShowDeleteButton(int index);
  void GetToothCandidateStartPos(int index, CVector3d& out);
  std::string GetBackgroudPath(ToothidOperateType op, int type);
  std::string GetConditionPath(int k);
  std::string GetToothTypePath(int type);

  // What the tests and the wizard look at.
  const std::map<int, ToothIdLabel>& GetLabels() const { return m_labels; }
  int GetLabelCount() const { return m_labelCount; }
  int GetSelected() const { return m_selected; }
  bool GetInfoShown() const { return m_infoShown; }
  ArchType GetArch() const { return m_arch; }
  vtkFollower* GetCandidateText(int k) const { return m_candidateTexts[k]; }
  vtkImageActor* GetCandidatePlate(int k) const { return m_candidatePlates[k]; }
  vtkImageActor* GetTypeButton(int k) const { return m_typeButtons[k]; }
  ImageButtonObject* GetDeleteButton() const { return m_deleteButton.get(); }
  // The angle of a tooth id's label around its seed, degrees.
  static double LabelAngle(ToothID id);

 private:
  void Deselect(int index);
  vtkImageData* Image(const std::string& path);
  void PlaceCentred(vtkImageActor* actor, const CVector3d& centre, double dz);
  void CentreText(vtkFollower* text, const CVector3d& target);
  CVector3d OverlayPoint(const CVector3d& world);
  static CVector3d Centre(vtkImageActor* actor);
  static void Size(vtkImageActor* actor, double& w, double& h);
  std::string Prefix() const;
  SeedObject* Seeds();

  ArchType m_arch = kBothArch;
  std::map<int, ToothIdLabel> m_labels;
  int m_labelCount = 0;
  vtkSmartPointer<vtkRenderer> m_mainRenderer;
  vtkSmartPointer<vtkRenderer> m_overlayRenderer;
  vtkSmartPointer<vtkFollower> m_candidateTexts[2];
  vtkSmartPointer<vtkImageActor> m_candidatePlates[2];
  vtkSmartPointer<vtkImageActor> m_typeButtons[3];
  bool m_infoShown = false;
  int m_selected = -1;
  std::string m_imageFolder;
  double m_savedParallelScale = 1.0;
  double m_savedFocalPoint[3] = {0, 0, 0};
  std::unique_ptr<ImageButtonObject> m_deleteButton;
  // The overlay the delete button was added to; gone with its workbench.
  vtkWeakPointer<vtkRenderer> m_deleteButtonRenderer;
  std::map<std::string, vtkSmartPointer<vtkImageData>> m_images;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SetTeethIDAndTypeFB)
