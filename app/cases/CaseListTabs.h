#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QWidget>

#include "widgets/MolvraButton.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

// The small widgets that steer the case list page: the tab buttons of the
// sidebar, the add-case button, the search box and the four tab pages with
// their sub-tab buttons. The page decides what a tab or a search means.

class PatientListButton : public MolvraButton {
  Q_OBJECT

 public:
  PatientListButton(const QString& text, const QString& normalIcon, const QString& checkedIcon,
                    QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPen m_textPen;
  QFont m_font;
  QPixmap m_normalIcon;
  QPixmap m_checkedIcon;
  QBrush m_hoverBrush;
  QBrush m_activeBrush;
};

class PatientListAddCaseButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit PatientListAddCaseButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_normal;
  QPixmap m_hover;
  QPixmap m_pressed;
  QFont m_font;
  QPen m_normalPen;
  QPen m_hoverPen;
  QPen m_pressedPen;
};

class CaseSearchWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CaseSearchWidget(QWidget* parent = nullptr);
  // Emits nothing.
  void SetText(const QString& text);
  QString GetText() const;

 signals:
  void searchInputChanged(QString searchText);

 public slots:
  void onSearchButtonClick();

 private:
  QLineEdit* m_lineEdit;
  QPushButton* m_btnSearch;
};

class MyCaseWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MyCaseWidget(QWidget* parent = nullptr);
  CaseSearchWidget* GetSearchWidget() const { return m_search; }

 signals:
  void triggerOnSearchInput(QString input);
  void triggerOpenCreateCaseWidget();

 private:
  CaseSearchWidget* m_search;
  PatientListAddCaseButton* m_addCase;
};

// Base of the three tab pages with sub-tabs; `page` is the tab number.
class SubTabCaseWidget : public QWidget {
  Q_OBJECT

 public:
  CaseSearchWidget* GetSearchWidget() const { return m_search; }
  void SetActiveTab(int index);

 signals:
  void triggerOnTabActived(int page, int index);
  void triggerOnSearchInput(QString input);

 protected:
  SubTabCaseWidget(int page, const QString& objectName, const QString& title, const QString& titleName,
                   const QStringList& buttonNames, const QStringList& buttonTexts, QWidget* parent);

 private slots:
  void onTabBarClicked(bool checked);

 private:
  int m_page;
  CaseSearchWidget* m_search;
  QButtonGroup* m_group;
};

class AuxiliaryCaseWidget : public SubTabCaseWidget {
  Q_OBJECT
 public:
  explicit AuxiliaryCaseWidget(QWidget* parent = nullptr);
};

class HandlingCaseWidget : public SubTabCaseWidget {
  Q_OBJECT
 public:
  explicit HandlingCaseWidget(QWidget* parent = nullptr);
};

class FinishedCaseWidget : public SubTabCaseWidget {
  Q_OBJECT
 public:
  explicit FinishedCaseWidget(QWidget* parent = nullptr);
};
