#pragma once

#include <QDialog>

#include "ProgressInfo.h"
#include "core/Subject.h"

class QLabel;

// Small frameless busy dialog of long library operations on the GUI thread
// (segmentation, print-model export): each progress report advances a
// four-image animation and the percent figure and asks the main window to
// show the dialog; 100 percent asks it to hide it again.
class MineProgressDialog : public QDialog, public Observer {
  Q_OBJECT

 public:
  explicit MineProgressDialog(QWidget* parent = nullptr);
  ~MineProgressDialog() override;

  void Update(const SubjectContent& content, void* payload) override;
  void ResetAnimation();
  void SetDescription(QString text);

  int Frame() const { return frame_; }
  QString ProgressText() const;
  QString DescriptionText() const;
  QString LogoStyleSheet() const;

  // Pause after each report, 200 ms; tests shorten it.
  static void SetReportPauseMs(int ms);

 signals:
  void ShowMineProgressDialog();
  void HideMineProgressDialog();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* logoLabel_;
  QLabel* loadingLabel_;
  QLabel* descriptionLabel_;
  QLabel* progressNum_;
  int frame_ = 1;
};
