#pragma once

#include "widgets/ResizeableTitleBarWidget.h"

class QPushButton;

// Title bar of the case list window: the way home (icon and label) and the
// window buttons. Every way out of the list brings the home page back.
class PatientListTitleBar : public ResizeableTitleBarWidget {
  Q_OBJECT

 public:
  explicit PatientListTitleBar(QWidget* window);

 signals:
  void showHomePage();

 private:
  void GoHome();

  QPushButton* m_returnHomeLab;
  QPushButton* m_returnHomeBtn;
};
