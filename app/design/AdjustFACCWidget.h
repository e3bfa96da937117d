#pragma once

#include <QString>
#include <QWidget>

#include "core/Subject.h"
#include "core/ToothID.h"

class BorderTextButton;
class MolvraSpinBox;
class MolvraTextWrapLabel;
class OperateVideoWidget;
class QLabel;
class QVBoxLayout;
class ToothFeaturesFB;

// The FACC side panel of the wizard's FA-point steps and of the design
// stage's FACC tool: follows the feature block's selection (message 12),
// turns the selected tooth's edge direction by typed degrees and resets its
// features so that its "one line" can be drawn again.
class AdjustFACCWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit AdjustFACCWidget(QWidget* parent = nullptr);
  // The block is a library static that outlives the panel.
  ~AdjustFACCWidget() override;

  void SetIsUpper(bool isUpper);
  // Acts on both jaws (2) only.
  void SetArchType(ArchType type);
  void Update(const SubjectContent& content, void* payload) override;

  bool IsUpper() const { return m_isUpper; }
  QString Title() const;
  QString AdjustText() const;
  QString ResetText() const;
  QString ResetButtonText() const;
  MolvraSpinBox* AngleEntry() const { return m_angle; }
  BorderTextButton* ResetButton() const { return m_reset; }
  OperateVideoWidget* VideoLink() const { return m_videoLink; }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);

 public slots:
  void onPlayVideoLinkClicked();
  void SpinBoxTextChanged(QString text);
  void ClickResetFACCButton();

 protected:
  // A press on the background goes neither to the parent nor to the 3-D view.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildFrames();
  void SetResetTexts(const QString& text);

  QVBoxLayout* m_mainLayout = nullptr;
  QVBoxLayout* m_titleLayout = nullptr;
  QVBoxLayout* m_adjustLayout = nullptr;
  QVBoxLayout* m_resetLayout = nullptr;
  class QHBoxLayout* m_firstLineLayout = nullptr;
  QLabel* m_title = nullptr;
  QLabel* m_adjustLabel = nullptr;
  QLabel* m_resetLabel = nullptr;
  QLabel* m_gumLine = nullptr;
  MolvraTextWrapLabel* m_hint;
  OperateVideoWidget* m_videoLink;
  MolvraSpinBox* m_angle;
  MolvraTextWrapLabel* m_resetHint;
  BorderTextButton* m_reset;
  ToothFeaturesFB* m_block = nullptr;
  double m_lastAngle = 0.0;
  bool m_isUpper = true;
};
