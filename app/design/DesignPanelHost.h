/*
 * Declares the host that keeps a pointer to each design panel and offers them to the rest of the
 * program through plain getters. Callers run the Create methods, then the Init methods, and take
 * PanelPlaces and the handler map once the panels exist. From then on work arrives in two ways:
 * through the public slots, reached by signals, and through the private On handlers, reached by
 * action number. Both work on the same panels and function blocks, and a few small members carry
 * what one handler must remember for another.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <map>

#include "PanelHostLinks.h"
#include "PanelHostPlace.h"
#include "core/FunctionBlockType.h"
#include "core/ToothID.h"
#include "design/AiAlignSubWidget.h"

// Forward declarations are enough because the members are only pointers. Deleting and creating
// need the full types, so that work stays in the source file that includes the panel headers.
class AdjustCoordinateAxisWidget;
class AdjustCoordinateSystemFramelessWidget;
class AdjustFACCWidget;
class AiDentalArchAdjustWidget;
class AiDentalArchSettingWidget;
class AttachmentWidget;
class AutoPlayIntro;
class BoltonFramelessWidget;
class CoveringPositionWidget;
class DesignToolBigWidget;
class DesignToolSmallWidget;
class ExtractFramelessWidget;
class IPROrGapValueSetting;
class IPRSettingWidget;
class JawJumpWidget;
class MoveToothFB;
class MovementAmountFramelessWidget;
class NewAiAlignWidget;
class OverlayWidget;
class QWidget;
class SaveTargetFramelessWidget;
class SectionWidget;
class TeethCuteHatWidget;
class ToothWidthFramelessWidget;
class TreatmentPlayWidget;
class TreatmentStepWidget;
class ViewerToolBigWidget;
class ViewerToolSmallWidget;
struct PanelHostContext;

// The design work's panels and windows: tools, plan playback, the movement
// and measurement windows, attachments, the AI alignment panels and the
// section view. Creates them in four steps (the window's construction order
// interleaves them with the other hosts'), wires them, runs the handlers of
// the design actions and deletes its parentless windows.
class DesignPanelHost : public DesignPanels {
  Q_OBJECT

 public:
  using ActionHandlers = std::map<int, std::function<void(bool)>>;

  // Only binds the context. Every panel pointer stays null until its Create method has run.
  explicit DesignPanelHost(PanelHostContext& context);
  ~DesignPanelHost() override;

  void CreateAxisPanels();
  void CreateBiteAndCapPanels();
  void CreateToolPanels();
  void CreateFloatingPanels();
  void InitAxisConnections();
  void InitPanels();
  void InitToolConnections();
  void InitAiAlignConnections();
  // Writes one entry per action id into the caller's map, replacing an entry that already has the
  // same id and leaving the others alone. The entries hold a plain pointer to this host, so they
  // must not be called after it is destroyed.
  void AddActionHandlers(ActionHandlers& handlers);
  PanelHostPlaces PanelPlaces() const;
  // Its windows without a parent (the extraction window included), which it deletes.
  QList<QWidget*> Windows() const;

  // The getters hand out pointers without ownership; they return null before the matching Create
  // method has run, and callers must not delete what they receive.
  TreatmentPlayWidget* TreatmentPlay() const override { return m_treatmentPlay; }
  AutoPlayIntro* Demonstration() const { return m_autoPlayIntro; }
  OverlayWidget* Overlay() const { return m_overlay; }
  MovementAmountFramelessWidget* MovementTable() const { return m_movementTable; }
  BoltonFramelessWidget* Bolton() const { return m_bolton; }
  ToothWidthFramelessWidget* ToothWidth() const { return m_toothWidth; }
  TeethCuteHatWidget* EruptionCaps() const { return m_teethCuteHat; }
  JawJumpWidget* JawJump() const { return m_jawJump; }
  DesignToolSmallWidget* DesignToolSmall() const { return m_designToolSmall; }
  DesignToolBigWidget* DesignToolBig() const { return m_designToolBig; }
  TreatmentStepWidget* TreatmentStep() const { return m_treatmentStep; }
  ViewerToolSmallWidget* ViewerToolSmall() const { return m_viewerToolSmall; }
  ViewerToolBigWidget* ViewerToolBig() const { return m_viewerToolBig; }
  SaveTargetFramelessWidget* SaveTarget() const { return m_saveTarget; }
  AttachmentWidget* Attachment() const { return m_attachment; }
  SectionWidget* Section() const { return m_section; }
  NewAiAlignWidget* AiAlign() const { return m_newAiAlign; }
  AdjustCoordinateAxisWidget* AdjustAxis() const { return m_adjustAxis; }
  AdjustFACCWidget* AdjustFacc() const { return m_adjustFacc; }
  AdjustCoordinateSystemFramelessWidget* AdjustCoordinateSystem() const { return m_adjustCoordinateSystem; }
  // Gives the bare pointer without sharing ownership, so it is valid only while some shared
  // pointer still holds the window.
  ExtractFramelessWidget* Extraction() const { return m_extract.data(); }
  // The five panels the AI alignment panel opens.
  QList<QWidget*> AiAlignSubPanels() const;
  int CurrentToothId() const { return m_currentToothId; }
  int MovementArchType() const { return m_movementArchType; }

 public slots:
  void ShowCoordinateAdjustWidget(bool show);
  void ShowJawJumpWidget(bool show);
  void ShowStepAdjustWidget(bool show);
  void ShowViewerToolSmallWidget(bool show);
  void ShowViewerToolBigWidget(bool show);
  void ShowDesignToolBigWidget(bool show);
  void ShowDesignToolSmallWidget(bool show);
  void ShowAlignTeethTool();
  void ShowAdjustFACCWidget(bool show, bool isUpper);
  void ShowAIAlignTitle(ArchType type);
  void ChangeMovementTable(ArchType type);
  // The argument matters only while no tooth is stored; otherwise m_currentToothId decides which
  // arch is shown.
  void UpdateMovementTable(int toothId);
  void UpdateFromMoveTooth(int toothId) override;
  void onAiAlignTriggerWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
  void onAiAlignSubWidgetHide(AI_ALIGN_SUB_WIDGET subWidget);
  void onAiAlignSubWidgetComplete(AI_ALIGN_SUB_WIDGET subWidget);
  void onSchemeLoad();
  void onOperateVideoPlay(QString playFileName) override;
  void onOperateVideoWidgetHide() override;

 private:
  void InitPlaybackConnections();
  void InitPlaybackArchConnections();
  void HideAiAlignPanels();
  void OpenBlock(FunctionBlockType type);
  void CloseBlock(FunctionBlockType type);
  bool IsOpen(FunctionBlockType type) const;
  // Null when the manager has no such block or holds one of another type, so test the result
  // before use.
  MoveToothFB* MoveBlock() const;
  void ShowToothLocks(bool on);
  // Runs call on the alignment-parameter block, when the manager holds one.
  template <typename Call>
  void AlignParameters(Call&& call);

  // Action handlers (one per action id).
  void OnOcclusalInterference(bool on);
  void OnSection(bool on);
  void OnCollision(bool on);
  void OnSingleTooth(bool on);
  void OnGrid(bool on);
  void OnComparison(bool on);
  void OnIprVisible(bool on);
  void OnAttachmentTool(bool on);
  void OnGingiva(bool on);
  void OnProjection(bool on);
  void OnAiAlign(bool on);
  void OnExtraction(bool on);
  void OnIprTool(bool on);
  void OnBiteJump(bool on);
  void OnMeasurement(bool on);
  void OnFacc(bool on);
  void OnToothCoordinate(bool on);
  void OnMovementTableAction(bool on);
  void OnBolton(bool on);
  void OnToothWidth(bool on);
  void OnSaveTarget(bool on);
  void OnStaging(bool on);
  void OnToothMovePanel(bool on);
  void OnStepDesignPanel(bool on);
  void OnAttachmentVisible(bool on);
  void OnToothMoveWindow(bool on);
  void OnEruptionCap(bool on);

  // A reference, not a copy: the context has to outlive the host, and links such as wizard and
  // cases are read at the time of each use.
  PanelHostContext& m_context;
  AdjustCoordinateAxisWidget* m_adjustAxis = nullptr;
  AutoPlayIntro* m_autoPlayIntro = nullptr;
  TeethCuteHatWidget* m_teethCuteHat = nullptr;
  JawJumpWidget* m_jawJump = nullptr;
  DesignToolSmallWidget* m_designToolSmall = nullptr;
  TreatmentPlayWidget* m_treatmentPlay = nullptr;
  AdjustFACCWidget* m_adjustFacc = nullptr;
  TreatmentStepWidget* m_treatmentStep = nullptr;
  ViewerToolSmallWidget* m_viewerToolSmall = nullptr;
  ViewerToolBigWidget* m_viewerToolBig = nullptr;
  SaveTargetFramelessWidget* m_saveTarget = nullptr;
  DesignToolBigWidget* m_designToolBig = nullptr;
  // Kept in a shared pointer unlike the other windows, so the destructor must leave it out of its
  // delete loop.
  QSharedPointer<ExtractFramelessWidget> m_extract;
  BoltonFramelessWidget* m_bolton = nullptr;
  MovementAmountFramelessWidget* m_movementTable = nullptr;
  ToothWidthFramelessWidget* m_toothWidth = nullptr;
  AttachmentWidget* m_attachment = nullptr;
  OverlayWidget* m_overlay = nullptr;
  NewAiAlignWidget* m_newAiAlign = nullptr;
  AiDentalArchSettingWidget* m_archSetting = nullptr;
  AiDentalArchAdjustWidget* m_archAdjust = nullptr;
  CoveringPositionWidget* m_coveringPosition = nullptr;
  IPRSettingWidget* m_iprSetting = nullptr;
  IPROrGapValueSetting* m_iprOrGapValues = nullptr;
  AdjustCoordinateSystemFramelessWidget* m_adjustCoordinateSystem = nullptr;
  SectionWidget* m_section = nullptr;
  // Set by OnAttachmentVisible. OnAttachmentTool reads it to decide whether the attachments must
  // be made visible when the tool opens.
  bool m_attachmentVisible = false;
  // Last state given to OnIprVisible; OnIprTool reads it so that opening the tool does not switch
  // an already visible display off.
  bool m_iprVisible = false;
  // FDI number of the tooth last reported by UpdateFromMoveTooth, or -1 for none.
  // ChangeMovementTable resets it when the tooth lies outside the single arch being shown.
  int m_currentToothId = -1;
  // Holds an ArchType value as an int. While it is neither upper nor lower, OnMovementTableAction
  // asks the viewpoint block which arches exist.
  int m_movementArchType = kBothArch;
  // Whether the gingiva has to come back when the single-tooth display ends. Written on entering
  // that display and read on leaving it.
  bool m_gingivaWasShown = true;
};
