/*
 * Fills an empty window with a title bar above a web view and wires the two buttons to it. The
 * returned pointers are for access only, as the parts belong to the window through their parents.
 */
#include "cases/CasePageTitleFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "cases/CasePage.h"

namespace {

// The picture is a file stem. For "closeBtn" and "btnCloseBule" the hover rule reads #closeBtn and
// loads :/images/btnCloseBule_hover.svg.
QPushButton* SmallButton(QWidget* parent, const char* name, const char* picture) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(24, 24);
  button->setIconSize(QSize(24, 24));
  button->setFlat(true);
  button->setStyleSheet(QString("QPushButton#%1{border:0px;min-width:24px;min-height:24px;"
                                "image:url(:/images/%2_normal.svg);}"
                                "QPushButton#%1:hover{image:url(:/images/%2_hover.svg);}"
                                "QPushButton#%1:pressed{image:url(:/images/%2_press.svg);}")
                            .arg(name, picture));
  return button;
}

}  // namespace

// The window must not have a layout yet, because Qt refuses a second one.
CasePageTitleFrame BuildCasePageTitleFrame(QWidget* window, const QString& title) {
  CasePageTitleFrame parts;
  auto* layout = new QVBoxLayout(window);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* frame = new QFrame(window);
  frame->setObjectName("frame");
  frame->setFixedHeight(40);
  frame->setStyleSheet("background-color: rgb(234, 239, 243);");
  auto* row = new QHBoxLayout(frame);
  row->setSpacing(12);
  row->setContentsMargins(16, 8, 16, 8);
  auto* label = new QLabel(title, frame);
  label->setObjectName("patientPhotoLabel");
  label->setStyleSheet("QLabel#patientPhotoLabel{\nfont-size:14px;\nfont-weight:400;\n}");
  row->addWidget(label);
  // The expanding spacer takes up the spare width, which keeps the buttons at the right edge.
  row->addItem(new QSpacerItem(774, 15, QSizePolicy::Expanding, QSizePolicy::Minimum));
  parts.minButton = SmallButton(frame, "minBtn", "btnSmallMiniBlack");
  parts.closeButton = SmallButton(frame, "closeBtn", "btnCloseBule");
  // Otherwise Enter could press this button, and so close the window, when the window is a dialog.
  parts.closeButton->setAutoDefault(false);
  row->addWidget(parts.minButton);
  row->addWidget(parts.closeButton);
  QObject::connect(parts.minButton, &QPushButton::clicked, window, &QWidget::showMinimized);
  QObject::connect(parts.closeButton, &QPushButton::clicked, window, &QWidget::close);
  layout->addWidget(frame);
  parts.view = new QWebEngineView(window);
  parts.view->setObjectName("webEngineView");
  // Set before the first address, so that everything loads in the restricted page and its own
  // profile. As the view's child the page is deleted with it.
  parts.view->setPage(new CasePage(parts.view));
  parts.view->setContextMenuPolicy(Qt::NoContextMenu);
  parts.view->setUrl(QUrl("about:blank"));
  layout->addWidget(parts.view);
  return parts;
}
