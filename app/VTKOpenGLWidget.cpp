/*
 * Ties the 3-D view to the attachment block, which it looks up in the function block manager for
 * each operation and skips when absent. A drag is checked by AcceptedAttachmentName on entry and
 * again on drop; an accepted drop hands position and kind name to the block, which pastes. In the
 * other direction the block notifies the view through Update when an attachment is picked, and the
 * popup's button leads back to the block to delete it.
 */
#include "VTKOpenGLWidget.h"

#include <QCursor>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QWidgetAction>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "FileConstants.h"
#include "attachment/AttachmentFB.h"
#include "core/FunctionBlockManager.h"
#include "design/AttachmentMenu.h"

namespace {
// Gives null when the manager has no block under that id or one of another type, so callers test
// the result.
AttachmentFB* AttachmentBlock(FunctionBlockManager* manager) {
  return dynamic_cast<AttachmentFB*>(manager->GetFunctionBlock(FB_ATTACHMENT));
}
}  // namespace

VTKOpenGLWidget::VTKOpenGLWidget(QWidget* parent)
    : QVTKOpenGLNativeWidget(parent), mFunctionBlockManager(FunctionBlockManager::GetInstance()) {
  setAcceptDrops(true);
  if (AttachmentFB* block = AttachmentBlock(mFunctionBlockManager)) block->AddObserver(this);
}

VTKOpenGLWidget::~VTKOpenGLWidget() {
  // Without this the block would keep a pointer to a destroyed widget and notify it.
  if (AttachmentFB* block = AttachmentBlock(mFunctionBlockManager)) block->RemoveObserver(this);
}

// The source is null when the drag began in another application, and a negative FromString result
// marks an unknown name.
QByteArray VTKOpenGLWidget::AcceptedAttachmentName(const QMimeData* data, const QObject* source) {
  // Only this process's own drags and only the known kind names get
  // through; the block takes the name as a key of its shape library.
  if (!source || !data || !data->hasFormat(kAttachmentMimeFormat)) return QByteArray();
  const QByteArray name = data->data(kAttachmentMimeFormat);
  return AttachmentFB::FromString(name.toStdString()) >= 0 ? name : QByteArray();
}

void VTKOpenGLWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends no drop for a drag whose entry was not accepted.
  if (AcceptedAttachmentName(event->mimeData(), event->source()).isEmpty()) return;
  event->setDropAction(event->proposedAction());
  event->accept();
}

void VTKOpenGLWidget::dropEvent(QDropEvent* event) {
  // Checked again here, since the drop event carries its own data.
  const QByteArray name = AcceptedAttachmentName(event->mimeData(), event->source());
  if (name.isEmpty()) {
    if (event->mimeData() && event->mimeData()->hasFormat(kAttachmentMimeFormat))
      qWarning() << "refused an attachment drop that is not a known kind from this program";
    event->ignore();
    return;
  }
  if (AttachmentFB* block = AttachmentBlock(mFunctionBlockManager)) {
    // The block picks the tooth at the interactor's event position, which a
    // drop does not move: it is put under the drop point (VTK counts pixels
    // from the bottom).
    if (vtkRenderWindowInteractor* interactor = renderWindow() ? renderWindow()->GetInteractor() : nullptr) {
      // Qt positions are in logical pixels from the top, the interactor's in device pixels from
      // the bottom. With height 400 and ratio 2, a drop at (100, 50) becomes (200, 698).
      const double scale = devicePixelRatioF();
      const int x = static_cast<int>(event->pos().x() * scale);
      const int y = static_cast<int>((height() - event->pos().y() - 1) * scale);
      interactor->SetEventPosition(x, y);
    }
    // Name and position must both be set before PasteAttachment, which takes no arguments.
    block->Setm_CurSelectAttachmentName(name.toStdString());
    block->PasteAttachment();
  }
  event->setDropAction(event->proposedAction());
  event->accept();
}

void VTKOpenGLWidget::Update(const SubjectContent& content, void* payload) {
  if (content != SC_ATTACHMENT_PICKED || !payload) return;
  QMenu menu;
  menu.setObjectName("menu");
  menu.setStyleSheet("QMenu#menu{border:0px;}");
  auto* action = new QWidgetAction(&menu);
  auto* body = new AttachmentMenu(this);
  action->setDefaultWidget(body);
  menu.addAction(action);
  // The menu is the connection's context, so the captured reference cannot be used after the menu
  // is gone.
  connect(body, &AttachmentMenu::ClickBtnRemove, &menu, [this, &menu] {
    menu.close();
    if (AttachmentFB* block = AttachmentBlock(mFunctionBlockManager)) block->DeleteAttachment();
  });
  // Blocks until the popup closes, which keeps the stack-allocated menu alive while its button can
  // be clicked.
  menu.exec(QCursor::pos());
}
