#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QString>

#include "widgets/MolvraButton.h"

// A large home-page button drawn by hand: a rounded card with an icon, a
// title and a line below it.
class MainPageButton : public MolvraButton {
 public:
  MainPageButton(const QString& title, const QString& description, const QString& iconPath, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

  QBrush m_normalBrush;
  QBrush m_hoverBrush;
  QBrush m_pressedBrush;
  QPen m_borderPen;
  QString m_title;
  QFont m_titleFont;
  QPen m_titlePen;
  QString m_description;
  QFont m_descriptionFont;
  QPen m_descriptionPen;
  QPixmap m_icon;
};
