#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

#include "cases/SchemeExportDialogSupport.h"

class PrintModelFB;
class PrintTagFB;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The options of one print-model export of the open plan: folder, step
// ranges, number and step tags, solid or hollow models, stiffener, bite and
// undercut. It sets them on the print blocks and runs the export; while it
// is shown, clicks on the jaws place the tags instead of moving teeth, so
// every way of closing it (Cancel, the close button, Escape, Confirm) opens
// tooth moving again and closes the tag block.
class SchemeExportSTLDialog : public scheme_export::TitleDragDialog {
  Q_OBJECT

 public:
  explicit SchemeExportSTLDialog(QWidget* parent = nullptr);
  ~SchemeExportSTLDialog() override;

  void SetPatientNumber(QString number);
  void SetStepRange(int upperFirst, int upperLast, int lowerFirst, int lowerLast);

  // Empty restores the system's chooser.
  static void SetFolderChooser(scheme_export::FolderChooser chooser);

  // Escape outside the step fields: the same as Cancel.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void onClickCloseBtn();
  void onClickMiniBtn();
  void onClickSureBtn();
  void onCheckBoxClicked();
  void onClickSelectSavePathBtn();
  void onClickNumberIdentificationBtn();
  void onClicKStepMarkBtn();
  void lowerStartStepEditFinish();
  void lowerEndStepLineEditFinish();
  void upperStartStepEditFinish();
  void upperEndStepEditFinish();
  void onCurrentIndexChanged(int index);
  void onHoneycombCheckBoxClicked();
  void onTriangleCheckBoxClicked();

 private:
  struct Form;

  void BuildTitleRow();
  void BuildMainRow();
  void BuildStepRows();
  void BuildModelRows();
  void BuildButtonRow();
  void InitFields();
  void Connect();
  void SetSavePath(const QString& path);
  void OpenTagBlock();
  void RestoreToothMoving();
  bool HasStepsToExport() const;

  Form* m_form;
  PrintTagFB* m_printTag = nullptr;
  PrintModelFB* m_printModel = nullptr;
  QList<QLineEdit*> m_stepEdits;
  int m_upperEndLimit = 0;
  int m_lowerEndLimit = 0;
};
