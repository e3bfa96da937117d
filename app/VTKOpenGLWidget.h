#pragma once

#include <QVTKOpenGLNativeWidget.h>

#include "core/Subject.h"

class FunctionBlockManager;
class QMimeData;

// The 3-D view: the main window's central widget, on which every workbench
// panel lives. Its render window is bound by RenderWindowManager::Init. It
// adds attachment drops from the attachment panel and the "Remove" popup
// for an attachment picked in the scene.
class VTKOpenGLWidget : public QVTKOpenGLNativeWidget, public Observer {
  Q_OBJECT

 public:
  explicit VTKOpenGLWidget(QWidget* parent = nullptr);
  // Leaves the attachment block, which outlives every window.
  ~VTKOpenGLWidget() override;

  void Update(const SubjectContent& content, void* payload) override;

  // The attachment kind a drag carries, when it is one this process started
  // with a known kind name; empty otherwise.
  static QByteArray AcceptedAttachmentName(const QMimeData* data, const QObject* source);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  FunctionBlockManager* mFunctionBlockManager;
};
