#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "cases/SchemeExportDialogSupport.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TreatmentPlanFB;

// The options of a treatment video of the open plan: folder, camera view,
// what is shown, first and last step, speed. It checks the steps (numbers,
// start not above end, neither above the plan's last step) and hands the
// options on in one map; it records nothing itself.
class SchemeExportVideoDialog : public scheme_export::TitleDragDialog {
  Q_OBJECT

 public:
  explicit SchemeExportVideoDialog(QWidget* parent = nullptr);
  ~SchemeExportVideoDialog() override;

  // Before each showing: the desktop folder and the plan's last step as the
  // end; the other choices stay.
  void InitExportParams();

  // Empty restores the system's chooser.
  static void SetFolderChooser(scheme_export::FolderChooser chooser);

 signals:
  void triggerOnExplorVideo(QVariantMap exportParams);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void onClickCloseBtn();
  void onClickMiniBtn();
  void onSpeedOptionChange(bool checked);
  void onViewOptionChange(bool checked);
  void onDisplayOptionChange(int status);
  void onClickSureBtn();
  void onClickSelectSavePathBtn();

 private:
  QWidget* BuildTitle();
  void BuildBody(QWidget* body);
  void Connect();
  void Warn(const QString& english, const QString& chinese);

  QButtonGroup* m_speedGroup;
  QButtonGroup* m_viewGroup;
  int m_speedOption = 2;
  int m_viewOption = 1;
  QStringList m_displayOption;
  TreatmentPlanFB* m_plan = nullptr;
  int m_maxStep = 0;
  double m_scaleFactor = 1.0;
  QLabel* m_savePathLabel = nullptr;
  QLineEdit* m_startStep = nullptr;
  QLineEdit* m_endStep = nullptr;
  QPushButton* m_selectSavePathBtn = nullptr;
  QPushButton* m_miniBtn = nullptr;
  QPushButton* m_closeBtn = nullptr;
  QPushButton* m_cancelBtn = nullptr;
  QPushButton* m_sureBtn = nullptr;
};
