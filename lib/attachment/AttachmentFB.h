#pragma once

#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>

#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>
#include <vtkStaticCellLocator.h>
#include <vtkWeakPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class AttachmentAxisObject;
class AttachmentObject;
class AttatchmentList;
class ToothObject;
class StagedPlan;
class vtkActor;
class vtkCallbackCommand;
class vtkFollower;
class vtkObject;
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

// The treatment templates of automatic placement.
enum AutoAttachmentType : std::int32_t {
  AUTO_ATTACHMENT_MOLAR_DISTALIZATION = 0,
  AUTO_ATTACHMENT_PREMOLAR_EXTRACTION = 1,
  AUTO_ATTACHMENT_OPEN_BITE = 2,
  AUTO_ATTACHMENT_DEEP_OVERBITE = 3,
  AUTO_ATTACHMENT_GAP = 4,
  AUTO_ATTACHMENT_EXPAND_ARCH = 5,
  AUTO_ATTACHMENT_UNIVERSAL = 6,
};

struct AutoAttachmentPaseInfo;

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

  // ---- editing with the mouse (all false while the block is closed) ----
  using AbstractFunctionBlock::MouseMove;
  // Left: starts a drag of a handle part or of the selection's body.
  bool MousePress(MouseEvent button) override;
  // Left: one step of that drag; otherwise the handle follows the view.
  bool MousePressMove(MouseEvent button) override;
  // Right: selects the attachment hit (message 11); left: ends the drag.
  bool MouseRelease(MouseEvent button) override;
  // Toggles the selection (and the handle) of the attachment hit.
  bool MouseDoublePress(MouseEvent button) override;
  // With a selection, tells the observers (message 11) and returns true.
  bool IsSelectAttachmentModel();
  void SetNeedRevertAttachmentFlag(const bool& on) { m_needRevert = on; }
  // The placement of the last left press back on the attachment.
  void RevertAttachmentPostion(AttachmentObject* attachment);
  void SetDragFlag(const bool& on) { m_dragFlag = on; }
  bool GetDragFlag() { return m_dragFlag; }
  void AttachmentModuleRender();

  // ---- the handle ----
  // One drag step of the picked part, then the flagged plans are written.
  void OnAxisPressMove();
  // Turns the selection about the picked arc's axis by the mouse's sweep.
  void RotateAttachment();
  // One stretch step of the picked bar.
  void ScaleAttachment();
  // The selection's edited sizes and its top corner.
  void GetBondingBoxVaule();
  // Shows the red label of one axis (0-2) at the world position.
  void UpdateStretchValue(int axis, double value, CVector3d position);
  int GetPickedAxisPart() const { return m_pickedPart; }
  // The label of axis 0-2, null until first used.
  vtkFollower* GetStretchLabel(int axis) const;
  std::string GetStretchLabelText(int axis) const { return axis >= 0 && axis < 3 ? m_labelText[axis] : std::string(); }

  // ---- editing with the keys ----
  // Arrows: with Ctrl a move of 0.1 mm, without a turn of 1 degree, along
  // the selection's own axis nearest the screen direction. True when the
  // selection moved or turned.
  bool KeyPress() override;
  // Moves the selection by step along the world direction.
  void TranslateAttachment(CVector3d direction, float step);
  // Turns the selection by angle degrees about its own axis along axis
  // (world); nothing when axis is none of its axes.
  void RotateAttachment(CVector3d axis, float angle);
  // Ctrl+C copies the selection, Ctrl+V pastes the copy on the tooth under
  // the mouse (an interactor key observer).
  virtual void onKeyPressEvent(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);

  // ---- automatic placement ----
  // Places the template's table on both jaws; 0-6, anything else nothing.
  void AutoAddAttachment(AutoAttachmentType type);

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
  void WriteAttachmentRecords(std::ostream& stream);
  void ReadAttachmentDataFromFile(std::fstream& stream);
  void ReadAttachmentRecords(std::istream& stream) { ApplyRecordSteps(stream, false); }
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

  // ---- display aids for working on the geometry: each adds a new actor to
  // the main renderer and renders; nothing without a renderer ----
  // The mesh as it is.
  void DisplayAGievenActor(vtkPolyData* mesh);
  // A plane source with that centre and normal, green.
  void DisplayAGivenPlane(double* centre, double* normal);
  // One vertex of that point size: red for colour 1, green for 2, blue otherwise.
  void DisplayAGivenPoint(double* point, int size, int colour);
  // Normalises `direction` in place and draws an arrow from the origin along
  // it, `length` long: red for colour 1, green otherwise.
  void DisplayAGivenVecoter(double* origin, double* direction, double length, int colour);

  // ---- picking ----
  vtkActor* GetPickActor(int x, int y, vtkRenderer* renderer, vtkSmartPointer<vtkCellPicker> picker);
  // The tooth picker's answer at (x, y) for a drag on `own`: the same teeth,
  // with a locator over the dragged tooth's mesh, rebuilt when it changes.
  vtkActor* PickToothForDrag(int x, int y, ToothObject* own);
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
  // The hover: the attachment under the mouse is shaded in its colour. The
  // manager's mouse moves go to the base handler, not here.
  bool MouseMove(MouseEvent button);

 private:
  AttachmentObject* GetAttachmentModelFromActor(vtkActor* actor) const;
  StagedPlan* Plan() const;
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

  // ---- editing (AttachmentFBEditing.cpp) ----
  // Runs one edit step on a; a step that leaves a transform out of range is
  // undone (placement, edit and adhere points as before) and reported
  // (message 21). False when it was undone.
  template <typename Step>
  bool GuardedStep(AttachmentObject* a, Step step);
  void NotifyTransformException();
  void TranslateAttachmentWhenLeftBtnPressMove(AttachmentObject* attachment);
  void GetToothSurfaceMousePointWhenLeftBtnPressMove(vtkActor* actor, CVector3d& last, CVector3d& cur);
  void TranslateAttachmentOnSurface(AttachmentObject* attachment, CVector3d to, CVector3d from);
  void TransformActorToGivenPosition(CVector3d& from, CVector3d& to, double* a, double* b, vtkTransform* transform);
  void SetPickerSelectedToothId(const int& id);
  void ClearPickerSelectedToothId() { m_pickerSelectedToothId = 0; }
  // The world transform of the tooth actor (a copy; identity without one).
  vtkSmartPointer<vtkTransform> ToothWorldTransform(AttachmentObject* a) const;
  // The point of the tooth's surface (tooth frame) nearest to p (tooth frame).
  bool ClosestOnTooth(ToothObject* tooth, const double p[3], double out[3]) const;
  // Every plan marked for its jaw, the transforms pushed, the plans written.
  void PushAndSave(AttachmentObject* a);
  void HideStretchLabels();
  void ClearEditState();

  // ---- the handle (AttachmentFBHandle.cpp) ----
  void GetCurLastMousePointWhenLeftBtnPressMove(vtkActor* actor, CVector3d& last, CVector3d& cur);
  void TranslateAttachmentAlongPlane(AttachmentObject* attachment);
  void MagnifyOrDiminishTheAttachment(int axis, double step, AttachmentObject* attachment);
  void TranslateAttachmentWithZAxis(double* direction, double step);
  void VectorNormalization(double* v);

  // ---- keys (AttachmentFBKeys.cpp) ----
  void PasteCopiedAttachment();
  void AddKeyObserver();
  void RemoveKeyObserver();

  // ---- automatic placement (AttachmentFBRules.cpp) ----
  void AutoPasteAttachment(AutoAttachmentPaseInfo info);
  void FixAttachmentPos(AutoAttachmentType type);
  void ChangeAttachmnetPos(ToothID tooth, AttachmentObject* anchor, AttachmentObject* moved);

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

  // Editing state.
  CVector3d m_boundingCorner;
  double m_sizeRecord[3] = {0, 0, 0};
  int m_pickerSelectedToothId = 0;
  bool m_dragFlag = false;
  vtkSmartPointer<vtkTransform> m_revertTransform;
  bool m_needRevert = false;
  int m_lastDragPosition[2] = {0, 0};
  int m_pickedPart = -1;
  bool m_bodyDrag = false;
  // Drag steps write the plan without waiting for the disk; the release
  // writes it once more, to the disk.
  bool m_planUnflushed = false;
  vtkSmartPointer<vtkCellPicker> m_dragPicker;
  vtkSmartPointer<vtkStaticCellLocator> m_dragLocator;
  vtkDataSet* m_dragLocatorMesh = nullptr;
  vtkMTimeType m_dragLocatorTime = 0;
  double m_keyTranslationStep = 0.1;
  double m_keyRotationStep = 1.0;
  vtkSmartPointer<vtkFollower> m_valueLabels[3];
  std::string m_labelText[3];
  vtkSmartPointer<vtkCallbackCommand> m_keyObserver;
  unsigned long m_keyObserverTag = 0;
  vtkWeakPointer<vtkRenderWindowInteractor> m_keyInteractor;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AttachmentFB)
