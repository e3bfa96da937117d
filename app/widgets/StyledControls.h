#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

// Styled Qt controls shared by the dark tool panels and the light dialogs.
// Each sets its fixed style sheet in the constructor.

class GrayTextButton : public QPushButton {
  Q_OBJECT
 public:
  explicit GrayTextButton(QWidget* parent = nullptr);
  GrayTextButton(const QString& text, QWidget* parent = nullptr);
};

class BlueTextButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BlueTextButton(QWidget* parent = nullptr);
  BlueTextButton(const QString& text, QWidget* parent = nullptr);
  BlueTextButton(const QString& text, int radius, int fontSize, QWidget* parent = nullptr);
};

class BorderTextButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BorderTextButton(QWidget* parent = nullptr);
  BorderTextButton(const QString& text, QWidget* parent = nullptr);
};

class AdjustButton : public QPushButton {
  Q_OBJECT
 public:
  explicit AdjustButton(QWidget* parent = nullptr);
  AdjustButton(const QString& text, QWidget* parent = nullptr);
};

class BorderWhiteTextButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BorderWhiteTextButton(QWidget* parent = nullptr);
  BorderWhiteTextButton(const QString& text, QWidget* parent = nullptr);
};

class BorderLineButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BorderLineButton(QWidget* parent = nullptr);
  BorderLineButton(const QString& text, QWidget* parent = nullptr);
};

class MolvraComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit MolvraComboBox(QWidget* parent = nullptr);
};

class BorderWhiteComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit BorderWhiteComboBox(QWidget* parent = nullptr);
};

// Changes its selection only through the popup: wheel and key presses are
// swallowed.
class CustomQComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CustomQComboBox(QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class MolvraLabel : public QLabel {
  Q_OBJECT
 public:
  explicit MolvraLabel(const QString& text, QWidget* parent = nullptr);
};

class MolvraCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit MolvraCheckBox(QWidget* parent = nullptr);
};

class MolvraFilterCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit MolvraFilterCheckBox(QWidget* parent = nullptr);
};

// Toggles at the press (partially checked stays); the release does nothing
// more and clicked() is not emitted.
class MolvraOutlineCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit MolvraOutlineCheckBox(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // The box as styled, its text centred in it.
  void paintEvent(QPaintEvent* event) override;
};

class LineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit LineEdit(QWidget* parent = nullptr);
};

class SpinBox : public QSpinBox {
  Q_OBJECT
 public:
  explicit SpinBox(QWidget* parent = nullptr);
};

class Slider : public QSlider {
  Q_OBJECT
 public:
  explicit Slider(QWidget* parent = nullptr);
};

// Read-only text without scroll bars that lets mouse moves through to its
// parent.
class PlainTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit PlainTextEdit(QWidget* parent = nullptr);
  PlainTextEdit(const QString& text, QWidget* parent = nullptr);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};
