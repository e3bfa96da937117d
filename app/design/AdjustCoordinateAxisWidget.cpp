/*
 * Builds a fixed-size hint panel with a title, a wrapped introduction and a video link beneath
 * them. The constructor runs setupUi first, because that creates the layout the link is added to.
 * A click on the link comes back to the panel, which passes it on as triggerOnOperateVideoPlay
 * with a fixed clip name.
 */
#include "design/AdjustCoordinateAxisWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"

void Ui::AdjustCoordinateAxisWidgetClass::setupUi(QWidget* widget) {
  // The style sheet below selects by this object name, so a widget that carries another name gets
  // neither its background nor its border.
  if (widget->objectName().isEmpty()) widget->setObjectName("AdjustCoordinateAxisWidgetClass");
  widget->setMinimumSize(222, 175);
  widget->setMaximumSize(222, 175);
  // A QWidget subclass does not paint a style sheet background without this attribute.
  widget->setAttribute(Qt::WA_StyledBackground);
  widget->setStyleSheet(
      "QWidget#AdjustCoordinateAxisWidgetClass{\n"
      "background-color: #343F48;\n"
      "border-top-left-radius: 10px;\n"
      "border-bottom-left-radius: 10px;\n"
      "min-width: 220;\n"
      "max-width: 220;\n"
      "border: 1px solid #303547;\n"
      "}");
  mainLayout = new QVBoxLayout(widget);
  mainLayout->setObjectName("mainLayout");
  mainLayout->setSpacing(12);
  mainLayout->setContentsMargins(20, 20, 20, 20);
  labTitle = new QLabel(widget);
  labTitle->setObjectName("labTitle");
  labTitle->setMinimumHeight(21);
  labTitle->setMaximumHeight(21);
  labTitle->setStyleSheet("QLabel#labTitle{font-size: 15px; font-weight: 500; color: #FFFFFF; line-height: 21px;}");
  mainLayout->addWidget(labTitle);
  labIntro = new QLabel(widget);
  labIntro->setObjectName("labIntro");
  labIntro->setWordWrap(true);
  labIntro->setStyleSheet(
      "QLabel#labIntro{font-size: 13px; font-weight: 400; line-height: 18px; height: 72px; "
      "color: rgba(255, 255, 255, 0.67);}");
  mainLayout->addWidget(labIntro);
  // Comes last because retranslateUi writes into both labels.
  retranslateUi(widget);
}

void Ui::AdjustCoordinateAxisWidgetClass::retranslateUi(QWidget* widget) {
  const char* context = "AdjustCoordinateAxisWidgetClass";
  widget->setWindowTitle(QCoreApplication::translate(context, "AdjustCoordinateAxisWidget"));
  labTitle->setText(QCoreApplication::translate(context, "一键拟合"));
  labIntro->setText(QCoreApplication::translate(
      context, "鼠标左键点击牙齿颌平面处的中线位置，模型自动纠正完成正定。通过平移/旋转调整轴，微调模型坐标位置。"));
}

AdjustCoordinateAxisWidget::AdjustCoordinateAxisWidget(QWidget* parent)
    : QWidget(parent), m_ui(new Ui::AdjustCoordinateAxisWidgetClass) {
  m_ui->setupUi(this);
  m_videoLink = new OperateVideoWidget(this);
  m_videoLink->setObjectName("videoLink");
  m_ui->mainLayout->addWidget(m_videoLink);
  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &AdjustCoordinateAxisWidget::onPlayVideoLinkClicked);
  // Connects slots named on_<object>_<signal>; onPlayVideoLinkClicked does not follow that
  // pattern, so the explicit connection above is not doubled.
  QMetaObject::connectSlotsByName(this);
}

// Frees the form struct alone; the labels and the link are children of the panel and go with it.
AdjustCoordinateAxisWidget::~AdjustCoordinateAxisWidget() { delete m_ui; }

void AdjustCoordinateAxisWidget::onPlayVideoLinkClicked() { emit triggerOnOperateVideoPlay("auto_play_adjust_coord"); }
