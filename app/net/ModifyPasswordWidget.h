#pragma once

#include <QWidget>

class QLineEdit;

// The password form: old, new and repeated password, checked before saving.
class ModifyPasswordWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ModifyPasswordWidget(QWidget* parent = nullptr);

 signals:
  void triggerOnSaved(QString password, QString oldPass);

 private:
  void OnSave();

  QLineEdit* m_txtOldPass;
  QLineEdit* m_txtNewPass;
  QLineEdit* m_txtNewVerify;
};
