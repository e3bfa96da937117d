#pragma once

#include "widgets/FramelessWidget.h"
#include "widgets/TitleBarWidget.h"

class QLabel;
class QPushButton;
class QTextEdit;

// Title bar of the agreement window: a stretch and close.
class UserAgreementTitleBar : public TitleBarWidget {
 public:
  explicit UserAgreementTitleBar(QWidget* window);

 private:
  QPushButton* m_btnClose;
};

// The agreement as read-only rich text under its title.
class UserAgreementWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UserAgreementWidget(QWidget* parent = nullptr);

 private:
  QLabel* m_txtTitle;
  QTextEdit* m_textEdit;
};

// The user agreement window (1280 x 800), one per request of the login
// page; not modal.
class UserAgreementFramelessWidget : public FramelessWidget {
 public:
  explicit UserAgreementFramelessWidget(QWidget* parent = nullptr);

 private:
  UserAgreementTitleBar* m_titleBar;
  UserAgreementWidget* m_content;
};
