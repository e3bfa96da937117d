#pragma once

#include <QLabel>
#include <QPixmap>

// Eye icon mirroring a switch: open for checked, struck through for
// unchecked, empty for a partial state.
class LabelWithIcon : public QLabel {
  Q_OBJECT

 public:
  explicit LabelWithIcon(QWidget* parent = nullptr);
  void SetState(int state);
  virtual int GetState() const { return m_state; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_state = 0;
  double m_scale = 1.0;
  QPixmap m_visible;
  QPixmap m_invisible;
};
