#pragma once

#include <QImage>
#include <QMap>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRectF>
#include <QVector>
#include <QWidget>
#include <map>

// One key stage on a plan bar.
struct PlayBarNode {
  int step = 0;
  bool hover = false;
  bool selected = false;
};

// The bar's node list from a node index -> stage map: every stage but 0.
QVector<PlayBarNode> NodesFromStepMap(const std::map<int, int>& steps);

// The popup of a node flag: add, change and delete, with a point at the
// bottom that touches the flag.
class TreamentPlayMenuWidget : public QWidget {
  Q_OBJECT

 public:
  TreamentPlayMenuWidget(const int& index, const int& step, QWidget* parent);
  // The node at the last stage can only be changed.
  void ShowChangeOnly();

 signals:
  void ClickBtnAdd(int index, int step);
  void ClickBtnRemove(int index);
  void ClickBtnModify(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QBrush m_brush;
  QPushButton* m_btnAdd = nullptr;
  QPushButton* m_btnModify = nullptr;
  QPushButton* m_btnRemove = nullptr;
  int m_index = 0;
  int m_step = 0;
};

// The painted timeline of one jaw's plan: origin and target, the stage
// track with its progress, the key-stage flags, the add-node button and the
// playback buttons. It calls no block: every user action is a signal.
class TreatmentPlayBarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TreatmentPlayBarWidget(const bool& isUpper, QWidget* parent = nullptr);

  virtual bool IsPlaying() const { return m_playing; }
  virtual int GetCurrentStep() const { return m_currentStep; }

  bool IsUpper() const { return m_isUpper; }
  int GetTotalStep() const { return m_totalStep; }
  int GetPlanState() const { return m_planState; }
  bool IsReadOnly() const { return m_readOnly; }
  const QVector<PlayBarNode>& GetNodes() const { return m_nodes; }
  // The add-node button may be drawn.
  bool IsAddNodeShown() const { return m_showAddNode; }
  // Stage s sits at x(s) on the track (plan state 1).
  double StageX(int step) const;
  void SetCurrentStep(const int& step, const int& jaw);
  void SetPlanState(const int& state);
  void SetTotalStep(const int& total, bool toFinal);
  void SetNodes(const QVector<PlayBarNode>& nodes);
  void StartPlaying();
  void StartPlayingFrom(const int& step);
  void StopPlaying();
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  void ClearNodeSelection();

 signals:
  void TriggerOnCurrentStep(int step);
  void ShowDisplayStepWidget(bool show);
  void AddNode(int step);
  void ClickBtnCreateScheme();
  void RemoveNode(int index);
  void SelectedNode(int index, int step);
  void EditNode(int index);
  void StartPlay();
  void StopPlay();
  void UpdateMovementTable(int toothId);
  void triggerOnFinalStep(int step);
  void triggerOnTotalStep(int totalStep, bool toFinal = true);
  void triggerOnTargetStep();

 public slots:
  void clearBtnTreatmentAddNode();

 private slots:
  void RemoveSpecificNode(int index);
  void OnMenuItemAddClick(int index, int step);
  void OnMenuItemModifyClick(int index);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  enum Button { Origin, Target, Create, Prev, Play, Next, Display, AddNodeButton, ButtonCount };
  double Unit() const;
  int StageAt(double x) const;
  QRectF FlagRect(int step) const;
  bool HasNodeAt(int step) const;
  bool English() const;
  void SelectNode(int position);
  void ShowNodeMenu(int position);

  bool m_isUpper;
  int m_planState = 0;
  int m_currentStep = 0;
  int m_totalStep = 1;
  QVector<PlayBarNode> m_nodes;
  bool m_playing = false;
  bool m_showAddNode = false;
  bool m_dragging = false;
  bool m_dragEmits = false;
  bool m_readOnly = false;
  bool m_hoverLabelShown = false;
  int m_hoverStep = 0;
  bool m_pressed[ButtonCount] = {};
  bool m_hover[ButtonCount] = {};
  QPainterPath m_originShape, m_targetShape, m_createShape;
  QRect m_prevRect, m_playRect, m_nextRect, m_displayRect;
  QRectF m_addNodeRect, m_trackArea;
  double m_scale = 1.0;
  QMap<QString, QPixmap> m_images;
  QImage m_flags[3];
  QPixmap m_handle;
};
