#pragma once

#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>

#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class AttachmentAxisObject;
class AttachmentObject;
class AttatchmentList;
class ToothObject;
class TreatmentPlanFB;
class vtkActor;
class vtkCellLocator;
class vtkCellPicker;
class vtkKdTreePointLocator;
class vtkPolyData;
class vtkRenderer;
class vtkTransform;

// Where on a tooth an add by position type puts the adhere point: -1 the
// frame origin, 0 and 4 the FA point, 1 and 2 half the shape's width along
// the first axis from it, 3 as far the other way, 5 above feature point 1,
// 6 from feature point 0 toward point 2 and inward; any other value the FA
// point (shifted up half the height for "f1").
using AttachmentPositionType = int;

// The attachment tool: every attachment of the case in a per-tooth registry
// (it owns them), added from shape names by drop, paste, plan replay or the
// automatic rules, drawn in the main renderer and handed to the plan.
class MOLVRALIB_API AttachmentFB : public AbstractFunctionBlock {
 public:
  using Registry = std::map<int, std::list<AttachmentObject*>>;

  AttachmentFB();
  ~AttachmentFB() override;

  void OnArchVisible(const ArchType& arch) override;
  void OnSetSingleToothVisible(bool visible) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  using AbstractFunctionBlock::OnPullOutTooth;
  virtual void OnSingleToothVisible(ToothObject* tooth);
  // Deletes the tooth's attachments, telling the plan first.
  virtual void OnPullOutTooth(ToothObject* tooth);
  virtual AttatchmentList* Getm_AttatchmentRepositoryPtr() { return m_AttatchmentRepositoryPtr; }
  virtual AttachmentObject* Getm_SelectedAttachmentModel() { return m_SelectedAttachmentModel; }
  virtual void Setm_SelectedAttachmentModel(AttachmentObject* attachment) { m_SelectedAttachmentModel = attachment; }
  // The kind that the next paste places.
  virtual void Setm_CurSelectAttachmentName(std::string name) { m_CurSelectAttachmentName = std::move(name); }
  virtual std::string Getm_CurSelectAttachmentName() { return m_CurSelectAttachmentName; }

  // Loads the shape library from the program's "attachments/" and makes the
  // handle, each once.
  void Initialized();

  // Adds one attachment; the shape index, or -1 with nothing added. With a
  // placement (restoring: point given too) no side or tooth test runs, the
  // attachment is not selected and the handle stays. Without (a new
  // placement: point and normal given) the pose comes from the tooth's FACC
  // direction and the normal, or from the copied attachment when the
  // add-by-name flag is clear. An add whose transforms are out of range is
  // refused and reported (message 21).
  int AddAttachment(std::string& name, ToothID& tooth, CVector3d* point, CVector3d* normal, vtkTransform* placement,
                    vtkSmartPointer<vtkTransform> edit, bool select, AttachmentPositionType position);
  // The automatic rules' add at the point the position type gives; the
  // selection stays.
  int AddAttachment(std::string& name, ToothID& tooth, AttachmentPositionType position);
  // Adds the current kind on the tooth under the mouse: at the FA point, or
  // at the picked point on the lingual side; the plan records it and saves.
  void PasteAttachment();
  void SaveChangeToTreatmentFiles();
  // Tells the observers (message 21) when a transform of a is out of range.
  void ShowMessageBox(AttachmentObject* a);

  std::list<AttachmentObject*> GetAttachmentListWithGivenToothID(ToothID tooth) const;
  std::list<AttachmentObject*> GetAttachmentModelFromToothID(int tooth) const;
  void GetAttachmentModelFromToothID(std::list<AttachmentObject*>& out, int tooth) const;
  Registry GetWholeAttachmentsOnToothInfoMap() const { return m_registry; }

  // The kind whose shape code equals the text exactly (case-sensitive), or -1.
  static int FromString(const std::string& code);

  // ---- removal and copy ----
  // One attachment out of the scene and the registry (the caller tells the plan).
  void DeleteAttachment(AttachmentObject* attachment);
  // Every attachment of jaw 0 or 1 (the caller tells the plan).
  void DeleteAttachment(ArchType arch);
  // The selected attachment, telling the plan.
  void DeleteAttachment();
  void DeleteAllAttachment();
  // Keeps name, tooth and transforms of the selection for a later paste.
  void CopyNewAttachment();
  std::shared_ptr<AttachmentObject> GetCopiedAttachment() const { return m_copiedAttachment; }
  bool GetAddByNameFlag() const { return m_addByName; }

  // ---- stream records ----
  void WriteAttachmentDataToFile(std::fstream& stream);
  void ReadAttachmentDataFromFile(std::fstream& stream);
  void ReadAttachmentDataFromFileUnderVersion4(std::fstream& stream);

  // ---- placement geometry (tooth frame) ----
  bool CalAdherePointAndNormal(ToothID tooth, AttachmentPositionType type, AttachmentObject* attachment,
                               CVector3d& point, CVector3d& normal);
  bool JudgeWhetherTheAdherePointOnRightSide(int side, CVector3d& point, ToothObject* tooth);
  bool IsLingualSide(CVector3d point, ToothObject* tooth);
  void FindFittingPlanOfAttachmentOnTooth(ToothObject* tooth, AttachmentObject* attachment,
                                          vtkSmartPointer<vtkCellLocator>& locator, CVector3d& direction,
                                          CVector3d& normal);
  void FindBestFitPlane(CVector3d& normal, double* reference, double points[4][3]);
  void FindTheClosestPointOnTeeth(vtkSmartPointer<vtkCellLocator>& locator, vtkPolyData* mesh, double* point,
                                  double* closest);
  void FindTheClosestPointOnTeeth(vtkSmartPointer<vtkKdTreePointLocator>& locator, vtkPolyData* mesh, double* point,
                                  double* closest);

  // ---- picking ----
  vtkActor* GetPickActor(int x, int y, vtkRenderer* renderer, vtkSmartPointer<vtkCellPicker> picker);
  // True when the transform's translation is longer than 10000.
  bool IsTransformException(vtkTransform* transform);

  // ---- visibility and colours ----
  void SetAttachmentVisible(bool visible);
  bool GetAttachmentVisible() const { return m_attachmentsShown; }
  void ShowOrHideUpAttachments(bool visible);
  void ShowOrHideDownAttachments(bool visible);
  void ShowOrHideAttachmentsWithArchType(ArchType arch, bool visible);
  void SetUpArchState(bool state) { m_upArchState = state; }
  void SetDownArchState(bool state) { m_downArchState = state; }
  void GetUpDownArchState(bool* up, bool* down) const;
  void ShaderAttachment(AttachmentObject* attachment, int color);
  void SelectShaderAttachment(AttachmentObject* attachment, int color);

  AttachmentAxisObject* GetAttachmentAxisObject() const { return m_axis; }
  vtkSmartPointer<vtkCellPicker> GetAttachmentPicker() const { return m_attachmentPicker; }

 protected:
  void OnFBExit() override;

 private:
  AttachmentObject* GetAttachmentModelFromActor(vtkActor* actor) const;
  TreatmentPlanFB* Plan() const;
  vtkRenderer* MainRenderer() const;
  void RenderIfShown();
  // Steps shared by both adds: a new attachment of the name on the tooth
  // with its kind's parameters, deform points and an actor transform
  // carrying the edit transform; null when the name is not in the library.
  AttachmentObject* MakeAttachment(const std::string& name, ToothObject* tooth, vtkTransform* edit,
                                   vtkTransform*& actorTransform);
  // The fresh pose at p with normal n from the tooth's FACC direction.
  vtkSmartPointer<vtkTransform> FreshPose(AttachmentObject* a, ToothObject* tooth, const CVector3d& p,
                                          const CVector3d& n);
  // The copied attachment's pose moved to p and turned onto n.
  vtkSmartPointer<vtkTransform> CopiedPose(const CVector3d& p, const CVector3d& n);
  bool HasTransformException(AttachmentObject* a);
  void Register(AttachmentObject* a);
  void Discard(AttachmentObject* a);
  void LogPlacement(const char* title, vtkTransform* placement);
  void HideAxis();
  void ApplyRecordSteps(std::istream& stream, bool olderLayout);

  vtkSmartPointer<vtkCellPicker> m_attachmentPicker;
  bool m_upArchState = true;
  bool m_downArchState = true;
  AttatchmentList* m_AttatchmentRepositoryPtr = nullptr;
  std::string m_CurSelectAttachmentName;
  AttachmentObject* m_SelectedAttachmentModel = nullptr;
  std::shared_ptr<AttachmentObject> m_copiedAttachment;
  bool m_addByName = false;
  CVector3d m_copyAdherePoint;
  Registry m_registry;
  AttachmentObject* m_hoveredAttachment = nullptr;
  AttachmentAxisObject* m_axis = nullptr;
  bool m_attachmentsShown = true;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AttachmentFB)
