#pragma once

#include <QWidget>

class QLineEdit;

// The user name form: one field and the save button.
class ModifyUserNameWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ModifyUserNameWidget(QWidget* parent = nullptr);

 signals:
  // The name as typed, not trimmed.
  void triggerOnSaved(QString userName);

 private:
  QLineEdit* m_txtUserName;
};
