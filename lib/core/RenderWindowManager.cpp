/*
 * Lays out one VTK render window: a scene renderer on layer 0, three overlay layers above it, and
 * further layer 0 renderers created when a layout first needs them. Init has to run before the
 * layout calls, which rely on the window and renderers it sets up. Layouts move viewports and add
 * or remove renderers; the two calls that switch a layout on or off end in Render. While a
 * RenderDeferral lives, render requests merge into one at its end.
 */
#include "core/RenderWindowManager.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCollection.h>
#include <vtkCommand.h>
#include <vtkObject.h>
#include <vtkOutputWindow.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include "core/CMvtkInteractorStyle.h"

namespace {

constexpr double kBackground = 0.898;
constexpr double kViewR = 0.63, kViewG = 0.65, kViewB = 0.67;

// View-up (0,1,0), looking down -z from (0,0,200), parallel scale 50.
void SetStandardCamera(vtkCamera* camera) {
  camera->SetViewUp(0, 1, 0);
  camera->SetPosition(0, 0, 200);
  camera->ComputeViewPlaneNormal();
  camera->ParallelProjectionOn();
  // For a parallel camera Zoom divides the parallel scale, whose default is 1, so 1 / 0.02 = 50.
  // The projection has to be set first, or Zoom would change the view angle instead.
  camera->Zoom(0.02);
}

}  // namespace

RenderWindowManager::RenderWindowManager() = default;

RenderWindowManager::~RenderWindowManager() {
  // Release in reverse order of declaration; the window and interactor are borrowed.
  m_lowOclViewRenderer = nullptr;
  m_upOclViewRenderer = nullptr;
  m_leftViewRenderer = nullptr;
  m_rightViewRenderer = nullptr;
  m_lowRenderer = nullptr;
  m_midRenderer = nullptr;
  m_upRenderer = nullptr;
  m_sidePanelRenderer = nullptr;
  m_gridScaleRenderer = nullptr;
  m_transRenderer = nullptr;
  m_maskRenderer = nullptr;
  m_renderer = nullptr;
}

// The window must be non-null and have its interactor already, because that pointer is taken once
// here; without an interactor no style is installed.
void RenderWindowManager::Init(vtkRenderWindow* window) {
  m_renderWindow = window;
  m_interactor = window->GetInteractor();
  window->SetNumberOfLayers(4);

  m_renderer = vtkSmartPointer<vtkRenderer>::New();
  m_renderer->SetBackground(kBackground, kBackground, kBackground);
  window->AddRenderer(m_renderer);
  m_renderer->InteractiveOn();
  m_renderer->SetLayer(0);
  m_renderer->SetUseDepthPeeling(1);
  m_renderer->SetOcclusionRatio(0.2);
  m_renderer->SetMaximumNumberOfPeels(100);

  // Both needed for depth peeling.
  window->SetMultiSamples(0);
  window->SetAlphaBitPlanes(1);

  SetStandardCamera(m_renderer->GetActiveCamera());

  m_maskRenderer = vtkSmartPointer<vtkRenderer>::New();
  m_maskRenderer->SetLayer(1);
  window->AddRenderer(m_maskRenderer);
  m_maskRenderer->InteractiveOff();
  // Sharing the scene's camera keeps the mask props in step with the scene as the view turns.
  m_maskRenderer->SetActiveCamera(m_renderer->GetActiveCamera());

  // Its camera never moves, so what sits in this layer stays fixed on screen.
  m_transRenderer = vtkSmartPointer<vtkRenderer>::New();
  m_transRenderer->SetLayer(2);
  window->AddRenderer(m_transRenderer);
  m_transRenderer->InteractiveOff();
  SetStandardCamera(m_transRenderer->GetActiveCamera());

  m_gridScaleRenderer = vtkSmartPointer<vtkRenderer>::New();
  m_gridScaleRenderer->SetLayer(3);
  window->AddRenderer(m_gridScaleRenderer);
  m_gridScaleRenderer->InteractiveOff();
  m_gridScaleRenderer->GetActiveCamera()->ParallelProjectionOn();

  if (m_interactor) {
    vtkSmartPointer<CMvtkInteractorStyle> style = vtkSmartPointer<CMvtkInteractorStyle>::New();
    m_interactor->SetInteractorStyle(style);
  }

  // This switch is global: it silences VTK warnings for the whole process, not for this window
  // alone.
  vtkObject::GlobalWarningDisplayOff();
}

void RenderWindowManager::Render() {
  if (m_renderHolds > 0) {
    m_renderWanted = true;
    return;
  }
  if (m_renderWindow) m_renderWindow->Render();
}

void RenderWindowManager::HoldWindowRenders() {
  if (!m_renderWindow) return;
  vtkRendererCollection* renderers = m_renderWindow->GetRenderers();
  vtkCollectionSimpleIterator it;
  renderers->InitTraversal(it);
  while (vtkRenderer* renderer = renderers->GetNextRenderer(it)) {
    // A renderer that is already off is not recorded, so the release does not switch it on.
    if (!renderer->GetDraw()) continue;
    renderer->DrawOff();
    m_heldRenderers.emplace_back(renderer);
  }
  // A VTK window sends StartEvent when a render begins, so a direct window render leaves a note
  // though nothing is drawn. The callback keeps a bare this pointer, so the manager must outlive
  // the hold.
  auto notice = vtkSmartPointer<vtkCallbackCommand>::New();
  notice->SetClientData(this);
  notice->SetCallback([](vtkObject*, unsigned long, void* manager, void*) {
    static_cast<RenderWindowManager*>(manager)->m_renderWanted = true;
  });
  m_renderNotice = notice;
  m_renderNoticeTag = m_renderWindow->AddObserver(vtkCommand::StartEvent, m_renderNotice);
}

void RenderWindowManager::ReleaseWindowRenders() {
  if (m_renderWindow && m_renderNotice) m_renderWindow->RemoveObserver(m_renderNoticeTag);
  m_renderNotice = nullptr;
  for (vtkRenderer* renderer : m_heldRenderers) renderer->DrawOn();
  m_heldRenderers.clear();
}

RenderDeferral::RenderDeferral(RenderWindowManager* manager) : m_manager(manager) {
  // The old count is 0 for the outermost hold, which switches the renderers off; nested holds just
  // add to the count. A null manager makes the object do nothing.
  if (m_manager && m_manager->m_renderHolds++ == 0) m_manager->HoldWindowRenders();
}

RenderDeferral::~RenderDeferral() {
  if (!m_manager || --m_manager->m_renderHolds > 0) return;
  // Drawing is back on and the observer gone before Render, and the flag is cleared first, so the
  // last picture is really drawn and leaves no new request behind.
  m_manager->ReleaseWindowRenders();
  if (!m_manager->m_renderWanted) return;
  m_manager->m_renderWanted = false;
  m_manager->Render();
}

// The transparent and grid layers keep their props.
void RenderWindowManager::CloseCaseData() {
  if (m_renderer) m_renderer->RemoveAllViewProps();
  if (m_maskRenderer) m_maskRenderer->RemoveAllViewProps();
}

void RenderWindowManager::EnableCamera(bool on) {
  if (CMvtkInteractorStyle* style = GetInteractorStyle()) style->SetCameraEnable(on);
}

CMvtkInteractorStyle* RenderWindowManager::GetInteractorStyle() const {
  if (!m_interactor) return nullptr;
  return CMvtkInteractorStyle::SafeDownCast(m_interactor->GetInteractorStyle());
}

// The colour counts at creation alone; a later call returns the existing renderer as it is.
vtkRenderer* RenderWindowManager::EnsureRenderer(vtkSmartPointer<vtkRenderer>& renderer, double r, double g, double b) {
  if (!renderer) {
    renderer = vtkSmartPointer<vtkRenderer>::New();
    renderer->SetLayer(0);
    renderer->SetBackground(r, g, b);
  }
  return renderer;
}

void RenderWindowManager::SetSceneViewports(double xmin, double ymin, double xmax, double ymax, bool withTransparent) {
  m_renderer->SetViewport(xmin, ymin, xmax, ymax);
  m_maskRenderer->SetViewport(xmin, ymin, xmax, ymax);
  if (withTransparent) m_transRenderer->SetViewport(xmin, ymin, xmax, ymax);
}

// The member still holds the renderer after this, so its props come back when a layout adds it
// again.
void RenderWindowManager::RemoveRenderer(vtkRenderer* renderer) {
  if (renderer && m_renderWindow->HasRenderer(renderer)) m_renderWindow->RemoveRenderer(renderer);
}

void RenderWindowManager::AddFourViewRenderers(double w) {
  // With w = 0.2 the column starts at 0.66: the scene ends there, the small views span 0.66 to
  // 0.80, and the side panel reaches to 1 behind them. The panel stands first in the table so that
  // it is added, and drawn, before the views.
  const double x0 = 0.86 - w;
  struct View {
    vtkRenderer* renderer;
    double rect[4];
  };
  const View views[] = {
      {m_sidePanelRenderer, {x0, 0, 1, 1}},
      {m_upRenderer, {x0, 0.68, 1 - w, 0.88}},
      {m_midRenderer, {x0, 0.39, 1 - w, 0.66}},
      {m_lowRenderer, {x0, 0.10, 1 - w, 0.37}},
  };
  for (const View& view : views) {
    view.renderer->SetViewport(view.rect[0], view.rect[1], view.rect[2], view.rect[3]);
    if (!m_renderWindow->HasRenderer(view.renderer)) m_renderWindow->AddRenderer(view.renderer);
  }
}

void RenderWindowManager::RemoveFourViewRenderers() {
  RemoveRenderer(m_upRenderer);
  RemoveRenderer(m_midRenderer);
  RemoveRenderer(m_lowRenderer);
  RemoveRenderer(m_sidePanelRenderer);
}

void RenderWindowManager::SetWindowFourViewPort(bool on, double w) {
  if (on) {
    SetSceneViewports(0, 0, 0.86 - w, 1, false);
    EnsureRenderer(m_sidePanelRenderer, kBackground, kBackground, kBackground);
    EnsureRenderer(m_upRenderer, kViewR, kViewG, kViewB);
    EnsureRenderer(m_midRenderer, kViewR, kViewG, kViewB);
    EnsureRenderer(m_lowRenderer, kViewR, kViewG, kViewB);
    AddFourViewRenderers(w);
  } else {
    SetSceneViewports(0, 0, 1, 1, false);
    RemoveFourViewRenderers();
  }
  Render();
}

void RenderWindowManager::UpdateWindowViewPort(double w, std::vector<ViewPortType> views) {
  RemoveFourViewRenderers();
  // Re-lays out only a layout that SetWindowFourViewPort built.
  if (views.size() != 3 || !m_sidePanelRenderer || !m_upRenderer || !m_midRenderer || !m_lowRenderer) return;
  SetSceneViewports(0, 0, 0.86 - w, 1, false);
  AddFourViewRenderers(w);
}

// Turning a layout off needs the mode it was turned on with, since the mode picks the renderers to
// remove. A mode other than 2 and 5 adds the bottom strip and leaves the scene viewport alone.
void RenderWindowManager::SetWindowFourViewPortForVedioExport(bool on, int mode) {
  struct View {
    vtkSmartPointer<vtkRenderer>* renderer;
    double rect[4];
  };
  std::vector<View> views;
  if (mode == 2) {
    views = {{&m_upOclViewRenderer, {0, 0, 0.5, 1}},
             {&m_lowOclViewRenderer, {0.5, 0, 1, 1}},
             {&m_sidePanelRenderer, {0, 0, 1, 0.15}}};
  } else if (mode == 5) {
    views = {{&m_leftViewRenderer, {0, 0.5, 0.334, 1}},
             {&m_rightViewRenderer, {0.667, 0.5, 1, 1}},
             {&m_upOclViewRenderer, {0, 0.15, 0.5, 0.65}},
             {&m_lowOclViewRenderer, {0.5, 0.15, 1, 0.65}},
             {&m_sidePanelRenderer, {0, 0, 1, 0.15}}};
  } else {
    views = {{&m_sidePanelRenderer, {0, 0, 1, 0.15}}};
  }

  if (on) {
    // Mode 2 gives the scene a viewport of no size, so the two half views take its place; mode 5
    // puts it in the middle of the upper half.
    if (mode == 2)
      SetSceneViewports(0, 0, 0, 0, true);
    else if (mode == 5)
      SetSceneViewports(0.334, 0.5, 0.667, 1, true);
    for (View& view : views) {
      vtkRenderer* renderer = EnsureRenderer(*view.renderer, kBackground, kBackground, kBackground);
      renderer->SetViewport(view.rect[0], view.rect[1], view.rect[2], view.rect[3]);
      if (!m_renderWindow->HasRenderer(renderer)) m_renderWindow->AddRenderer(renderer);
      renderer->SetLayer(0);
    }
  } else {
    SetSceneViewports(0, 0, 1, 1, true);
    for (View& view : views) RemoveRenderer(*view.renderer);
  }
  Render();
}
