#pragma once

#include <map>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

class ToothObject;
class vtkRenderer;

// Display options of the treatment video, and the views they set up while it
// is recorded: the main camera, which overlays show, and for the options 5
// and 6 a multi-view layout whose occlusal (and side) views hold their own
// copies of teeth, gums, numbers, comparison jaws, IPR labels and attachments.
class MOLVRALIB_API VideoExportParameterSettingFB : public AbstractFunctionBlock {
 public:
  // Kinds of the video sub-views.
  enum VideoSubView : int { kUpperOcclusalView = 0, kLowerOcclusalView = 2, kRightView = 3, kLeftView = 4 };

  VideoExportParameterSettingFB();
  ~VideoExportParameterSettingFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // All flags off, option 1.
  void InitialParameter();
  // 1 left 45°, 2 front, 3 left, 4 right, 5 front with the occlusal views,
  // 6 front with the occlusal and the side views.
  void SetViewOption(int option) { m_viewOption = option; }
  int GetViewOption() const { return m_viewOption; }
  void SetIsShowAttachment(bool show) { m_isShowAttachment = show; }
  bool GetIsShowAttachment() const { return m_isShowAttachment; }
  void SetIsShowIpr(bool show) { m_isShowIpr = show; }
  bool GetIsShowIpr() const { return m_isShowIpr; }
  void SetIsShowToothNumber(bool show) { m_isShowToothNumber = show; }
  bool GetIsShowToothNumber() const { return m_isShowToothNumber; }
  void SetIsShowStateCompare(bool show) { m_isShowStateCompare = show; }
  bool GetIsShowStateCompare() const { return m_isShowStateCompare; }
  void SetIsShowOcclusalInterference(bool show) { m_isShowOcclusalInterference = show; }
  bool GetIsShowOcclusalInterference() const { return m_isShowOcclusalInterference; }

  // Aims one sub-view's camera in the mouth frame and renders; the view type
  // has no effect.
  void SetSubWindowView(int subView, int viewType);
  void InitalSubWindowTeeth();
  void ShowSubWindowTeeth();
  void AddStateCompareTeethToSubPort();
  void AddTeethNumberToSubPort();
  void AddIprToSubPort();
  void AddAttachmentToSubPort();
  void RemoveIprObjectsFromSubPort();
  void RemoveAttchmentObjectsFromSubPort();
  // Follows the shown stage's IPR labels in the sub-views.
  void UpdateIprValuePosition();
  void ShowInfoToMainPort();
  void ShowInfoToSubPort();

  // What this block put into a sub-view (teeth, gums, numbers, comparison
  // jaws, IPR lines) and the attachments it put there.
  vtkActorCollection* GetSubViewActors(int subView) const;
  vtkActorCollection* GetSubViewAttachments(int subView) const;

 private:
  bool HasSideViews() const { return m_viewOption == 6; }
  vtkRenderer* SubViewRenderer(int subView) const;
  // The cap's tooth object when a shown cap sits on the tooth, else the tooth's.
  ToothObject* ShownObject(ToothID id) const;
  // The sub-views an actor of the jaw goes to: its occlusal view, and with
  // option 6 the right and left views.
  std::vector<int> SubViewsOfJaw(ArchType jaw) const;
  void AddToSubView(int subView, vtkActor* actor, bool attachment);
  static void Empty(vtkActorCollection* actors, vtkRenderer* renderer);

  bool m_isShowAttachment = false;
  bool m_isShowIpr = false;
  bool m_isShowToothNumber = false;
  bool m_isShowStateCompare = false;
  bool m_isShowOcclusalInterference = false;
  int m_viewOption = -1;
  std::map<ToothID, vtkSmartPointer<vtkActor>> m_subWindowTeeth;
  vtkSmartPointer<vtkActorCollection> m_upperOcclusalActors;
  vtkSmartPointer<vtkActorCollection> m_lowerOcclusalActors;
  vtkSmartPointer<vtkActorCollection> m_rightActors;
  vtkSmartPointer<vtkActorCollection> m_leftActors;
  vtkSmartPointer<vtkActorCollection> m_upperOcclusalAttachments;
  vtkSmartPointer<vtkActorCollection> m_lowerOcclusalAttachments;
  vtkSmartPointer<vtkActorCollection> m_rightAttachments;
  vtkSmartPointer<vtkActorCollection> m_leftAttachments;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(VideoExportParameterSettingFB)
