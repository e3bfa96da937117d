#include "design/AttachmentMenu.h"

#include <QPushButton>
#include <QVBoxLayout>

AttachmentMenu::AttachmentMenu(QWidget* parent) : QWidget(parent), remove_(new QPushButton("Remove", this)) {
  remove_->setObjectName("btnRemove");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(remove_);
  connect(remove_, &QPushButton::clicked, this, &AttachmentMenu::ClickBtnRemove);
}
