#include <QApplication>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <QWidget>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkGenericOpenGLRenderWindow.h>

#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"

// Start-up, settings, login and the workbench window come with the program
// shell; for now the program opens its 3-D view bound to the library core.
int main(int argc, char* argv[]) {
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);

  QWidget window;
  window.setWindowTitle("Molvra AI");
  window.resize(1280, 800);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new QVTKOpenGLNativeWidget(&window);
  vtkNew<vtkGenericOpenGLRenderWindow> renderWindow;
  view->setRenderWindow(renderWindow);
  layout->addWidget(view);

  MolvraData data;
  RenderWindowManager renderWindowManager;
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  manager->SetRenderWindowManager(&renderWindowManager);
  manager->SetMolvraData(&data);
  renderWindowManager.Init(view->renderWindow());

  window.show();
  return app.exec();
}
