#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class MoveToothWidget;
class SubmitSchemeFramelessWidget;
class TreatmentPlayWidget;
class UndoAndRedoWidget;
class ViewpointControlFB;
class ViewpointControlWidget;

// What one panel host asks of the window and of the other hosts, and no
// more: a host includes this header, not the window's or another host's,
// so that the hosts and the window do not include each other in a circle.
// The window implements WorkbenchWindow; each host implements its own links.

// The workbench window around the hosts.
class WorkbenchWindow {
 public:
  // The floating windows go away around a video recording and come back.
  virtual void onSubWidgetHide() = 0;
  virtual void onSubWidgetVisible() = 0;

 protected:
  ~WorkbenchWindow() = default;
};

// The wizard's panels that the design host lays out against.
class WizardPanels : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual ViewpointControlWidget* Viewpoint() const = 0;
  virtual ViewpointControlFB* ViewpointBlock() const = 0;
  virtual UndoAndRedoWidget* UndoRedo() const = 0;
  virtual MoveToothWidget* MoveTooth() const = 0;
};

// The design host's playback strip and the slots the wizard's panels feed.
class DesignPanels : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual TreatmentPlayWidget* TreatmentPlay() const = 0;

 public slots:
  virtual void UpdateFromMoveTooth(int toothId) = 0;
  virtual void onOperateVideoPlay(QString playFileName) = 0;
  virtual void onOperateVideoWidgetHide() = 0;
};

// The plan windows that the design and server hosts show and feed.
class CasesPanels : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual void ShowPlanList(bool on, const QString& schemeName) = 0;
  virtual void ShowSchemeTool() = 0;
  virtual void SetSchemeOpened() = 0;
  virtual SubmitSchemeFramelessWidget* Submission() const = 0;

 public slots:
  virtual void UpdateSchemeLists() = 0;
  virtual void ShowSchemeSelectionDialog(bool isUpper) = 0;
  virtual void ShowMineProgressDialog() = 0;
  virtual void HideMineProgressDialog() = 0;
};

// The case-server host's answers to the submission window.
class NetPanels : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual void ShowDataSyncProgress() = 0;

 public slots:
  virtual void onSubmitTpStart(QStringList fileList) = 0;
  virtual void onSproutHatUpload() = 0;
};
