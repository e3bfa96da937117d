#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;

// The step display's legend: what each icon of the table means.
class StepDisplayAnnotationWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StepDisplayAnnotationWidget(QWidget* parent = nullptr);

 private:
  struct Item {
    QString text;  // an icon path or a label text
    int row;
    int column;
  };
  QGridLayout* m_layout = nullptr;
  QList<Item> m_icons;
  QList<Item> m_texts;
};
