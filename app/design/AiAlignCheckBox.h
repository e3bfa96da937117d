#pragma once

#include <QCheckBox>

// The switch of the AI alignment panels: a text-less check box drawn as a
// sliding toggle.
class AiAlignCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit AiAlignCheckBox(QWidget* parent = nullptr);
};
