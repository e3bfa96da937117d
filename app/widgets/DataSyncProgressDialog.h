#pragma once

#include <QDialog>

class QLabel;

// Frameless progress dialog shown while case files are synchronised: a
// four-frame animation with the percentage over it and a description.
class DataSyncProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DataSyncProgressDialog(QWidget* parent = nullptr);

  void SetText(const QString& text);
  void SetMaximum(const int& maximum);
  virtual int GetValue();
  virtual void SetValue(int value);
  // Shows v of the maximum and advances the animation; v equal to the maximum
  // changes nothing (the owner hides the dialog). A maximum of 0 or less
  // shows 0% instead of dividing.
  void UpdateProgress(const int& value);
  void ResetAnimation();

  int Frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowFrame();

  QLabel* logo_;
  QLabel* progress_;
  QLabel* loading_;
  QLabel* description_;
  int frame_ = 1;
  int maximum_ = 0;
  int value_ = 0;
};
