#pragma once

#include <vector>

#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

class vtkCommand;
class vtkRenderWindow;
class vtkRenderWindowInteractor;
class CMvtkInteractorStyle;

// Small views of the four-viewport column; only the number of entries passed
// to UpdateWindowViewPort matters.
enum ViewPortType : int {
  VIEWPORT_TOP = 0,
  VIEWPORT_MIDDLE = 1,
  VIEWPORT_BOTTOM = 2,
};

// Owns every renderer of the 3-D view's single render window: the scene layer,
// the mask layer (handles, rulers), the screen-fixed transparent layer, the
// grid layer, and the renderers of the four-viewport and video layouts.
class MOLVRALIB_API RenderWindowManager {
 public:
  RenderWindowManager();
  ~RenderWindowManager();
  RenderWindowManager(const RenderWindowManager&) = delete;
  RenderWindowManager& operator=(const RenderWindowManager&) = delete;

  void Init(vtkRenderWindow* window);
  void Render();
  void CloseCaseData();
  void EnableCamera(bool on);
  void SetWindowFourViewPort(bool on, double w);
  void UpdateWindowViewPort(double w, std::vector<ViewPortType> views);
  void SetWindowFourViewPortForVedioExport(bool on, int mode);

  vtkRenderer* GetRenderer() const { return m_renderer; }
  vtkRenderer* GetMaskRenderer() const { return m_maskRenderer; }
  vtkRenderer* GetTransRenderer() const { return m_transRenderer; }
  vtkRenderer* GetGridScaleRenderer() const { return m_gridScaleRenderer; }
  vtkRenderer* GetUpRenderer() const { return m_upRenderer; }
  vtkRenderer* GetMidRenderer() const { return m_midRenderer; }
  vtkRenderer* GetLowRenderer() const { return m_lowRenderer; }
  vtkRenderer* GetRightViewRenderer() const { return m_rightViewRenderer; }
  vtkRenderer* GetLeftViewRenderer() const { return m_leftViewRenderer; }
  vtkRenderer* GetUpOclViewRenderer() const { return m_upOclViewRenderer; }
  vtkRenderer* GetLowOclViewRenderer() const { return m_lowOclViewRenderer; }
  vtkRenderWindow* GetRenderWindow() const { return m_renderWindow; }
  vtkRenderWindowInteractor* GetRenderWindowInteractor() const { return m_interactor; }
  CMvtkInteractorStyle* GetInteractorStyle() const;

 private:
  // Creates the renderer when missing (layer 0, given background).
  vtkRenderer* EnsureRenderer(vtkSmartPointer<vtkRenderer>& renderer, double r, double g, double b);
  void SetSceneViewports(double xmin, double ymin, double xmax, double ymax, bool withTransparent);
  void AddFourViewRenderers(double w);
  void RemoveFourViewRenderers();
  void RemoveRenderer(vtkRenderer* renderer);

  vtkSmartPointer<vtkRenderer> m_renderer;
  vtkSmartPointer<vtkRenderer> m_maskRenderer;
  vtkSmartPointer<vtkRenderer> m_transRenderer;
  vtkSmartPointer<vtkRenderer> m_gridScaleRenderer;
  vtkSmartPointer<vtkRenderer> m_sidePanelRenderer;
  vtkSmartPointer<vtkRenderer> m_upRenderer;
  vtkSmartPointer<vtkRenderer> m_midRenderer;
  vtkSmartPointer<vtkRenderer> m_lowRenderer;
  vtkSmartPointer<vtkRenderer> m_rightViewRenderer;
  vtkSmartPointer<vtkRenderer> m_leftViewRenderer;
  vtkSmartPointer<vtkRenderer> m_upOclViewRenderer;
  vtkSmartPointer<vtkRenderer> m_lowOclViewRenderer;
  vtkRenderWindow* m_renderWindow = nullptr;
  vtkRenderWindowInteractor* m_interactor = nullptr;
  int m_renderHolds = 0;
  bool m_renderWanted = false;
  // While held, the window's renderers that drew, switched off so that a
  // render asked of the window itself (not through Render()) draws nothing,
  // and the observer that notes such a render.
  std::vector<vtkSmartPointer<vtkRenderer>> m_heldRenderers;
  vtkSmartPointer<vtkCommand> m_renderNotice;
  unsigned long m_renderNoticeTag = 0;

  void HoldWindowRenders();
  void ReleaseWindowRenders();

  friend class RenderDeferral;
};

// Holds the view's renders while it lives: Render() only notes that the view
// wants one, and the outermost hold's end renders once if any was asked. A
// render asked of the window directly meanwhile draws nothing and counts as
// asked. For a run of steps that each render (case entry) where only the
// last picture is seen.
class MOLVRALIB_API RenderDeferral {
 public:
  explicit RenderDeferral(RenderWindowManager* manager);
  ~RenderDeferral();
  RenderDeferral(const RenderDeferral&) = delete;
  RenderDeferral& operator=(const RenderDeferral&) = delete;

 private:
  RenderWindowManager* m_manager;
};
