#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// Painted word-wrapping label whose height follows the width its layout
// gives it. The setters only store; the owner repaints and relayouts.
class TextWrapLabel : public QWidget {
  Q_OBJECT

 public:
  explicit TextWrapLabel(const QString& text = QString(), QWidget* parent = nullptr);

  void SetText(const QString& text) { text_ = text; }
  void SetTextColor(const QColor& color) { color_ = color; }
  void SetFont(const QFont& font) { font_ = font; }
  void SetPixelSize(int size) { font_.setPixelSize(size); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  QString text_;
  QFont font_;
  QColor color_ = QColor(0, 0, 0);
  int flags_ = Qt::TextWordWrap | Qt::AlignLeft;
};

// The light-on-dark variant of the tool panels.
class MolvraTextWrapLabel : public TextWrapLabel {
  Q_OBJECT

 public:
  explicit MolvraTextWrapLabel(const QString& text = QString(), QWidget* parent = nullptr);
};
