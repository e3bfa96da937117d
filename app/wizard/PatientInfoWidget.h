#pragma once

#include <QWidget>

class HoverFrame;
class PatientInfoButton;
class PhotoPreviewRefactorWidget;
class QLabel;
class SchemeReportWidget;

// The patient card: the open case's patient name on a white card, and the
// buttons that open the case's photo and plan-report windows. It stands in
// for the compact patient panel while the mouse is over it.
class PatientInfoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PatientInfoWidget(QWidget* parent = nullptr);
  ~PatientInfoWidget() override;

  // The name from CurrentCaseStore, elided to 180 px; whole in the tool tip.
  void UpdatePatientInfo();
  void CloseSubWindows();

  QLabel* NameLabel() const { return m_txtPatientName; }
  PatientInfoButton* PhotoButton() const { return m_photoButton; }
  PatientInfoButton* ReportButton() const { return m_reportButton; }
  PhotoPreviewRefactorWidget* PhotoWindow() const { return m_photoWindow; }
  SchemeReportWidget* ReportWindow() const { return m_reportWindow; }

 signals:
  void MouseLeave();

 private slots:
  void OnPatientPictureButtonClicked();
  void OnSchemeRecordButtonClicked();

 private:
  HoverFrame* m_frame;
  QLabel* m_txtPatientName;
  PatientInfoButton* m_photoButton;
  PatientInfoButton* m_reportButton;
  PhotoPreviewRefactorWidget* m_photoWindow;
  SchemeReportWidget* m_reportWindow;
};
