#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;

// Tool column of the trimming step: five exclusive buttons, each asking for
// its tool's panel when it becomes checked. The window shows the panel and
// selects the repair block's tool.
class TrimModelToolbarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TrimModelToolbarWidget(QWidget* parent = nullptr);

 public slots:
  // true: the trim tool becomes active (nothing is emitted when it already
  // is); false: every tool panel is hidden and no button stays checked.
  void ShowTrimModelToolbarCurrentWidget(bool show);

 signals:
  void ShowGenerateSegmentationLineWidget();
  void ShowGrindGumWidget();
  void ShowFillHoleWidget();
  void ShowRemoveBracketWidget();
  void ShowRemoveAttachWidget();
  void HideTrimModelToolbarCurrentWidget();

 private slots:
  void BtnTrimToggle(bool checked);
  void BtnGrindToggle(bool checked);
  void BtnFillHoleToggle(bool checked);
  void BtnRemoveBracketsToggle(bool checked);
  void BtnRemoveAttachesToggle(bool checked);

 private:
  QPushButton* AddToolButton(const QString& objectName, const char* english, const char* chinese);

  QPushButton* m_btnTrim = nullptr;
  QPushButton* m_btnGrind = nullptr;
  QPushButton* m_btnFillHole = nullptr;
  QPushButton* m_btnRemoveBrackets = nullptr;
  QPushButton* m_btnRemoveAttaches = nullptr;
  QButtonGroup* m_group = nullptr;
  QWidget* m_frame = nullptr;
};
