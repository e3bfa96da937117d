/*
 * Draws a two-level measuring grid whose spacing follows the zoom. OnFBOpen aligns the layer
 * camera and creates the label, and must come first, because CreateGrid returns at once without
 * it. CreateGrid then takes the zoom from the main camera, projects three window corners onto z =
 * 0, derives the step from the visible width and swaps in two new actors from BuildGrid. Wheel
 * steps and Update lead back to CreateGrid while the block is open. Closing only hides the actors;
 * they stay in the layer until replaced.
 */
#include "arch/GridFB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <vtkCamera.h>
#include <vtkDoubleArray.h>
#include <vtkMath.h>
#include <vtkNamedColors.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRectilinearGrid.h>
#include <vtkRectilinearGridGeometryFilter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "core/RenderWindowManager.h"
#include "korvel/CVector3d.h"

namespace {

// The 255.0 keeps the division in floating point; 40 / 255 in integers would be 0.
constexpr double kFerrariRed[3] = {1.0, 40 / 255.0, 0.0};
// Lines per direction of the fine grid at most: a long zoom-out widens the
// step tenfold at a time instead of drawing ever more lines.
constexpr double kMaxGridLines = 2000;

// Line positions 0, -t, -2t, ... down to -extent/2 - t, ascending, then t, 2t,
// ... up to extent/2 + t, each from its neighbour by one step.
vtkSmartPointer<vtkDoubleArray> Lines(double step, double extent) {
  // Collected downwards from 0 and then copied in reverse, so that the coordinates ascend and 0 is
  // a line at any step. Step 1 and extent 4 give -3, -2, -1, 0, 1, 2, 3, which is 4 / 1 + 3 = 7
  // lines. The step must be positive, or the loops do not end.
  std::vector<double> below;
  for (double v = 0; v >= -extent / 2 - step; v -= step) below.push_back(v);
  auto lines = vtkSmartPointer<vtkDoubleArray>::New();
  for (auto it = below.rbegin(); it != below.rend(); ++it) lines->InsertNextValue(*it);
  for (double v = step; v <= extent / 2 + step; v += step) lines->InsertNextValue(v);
  return lines;
}

// The world point of a display point at depth 0, put on the plane z = 0.
CVector3d OnLayerPlane(vtkRenderer* renderer, double x, double y) {
  renderer->SetDisplayPoint(x, y, 0);
  renderer->DisplayToWorld();
  double world[4];
  renderer->GetWorldPoint(world);
  // The world point is homogeneous and needs the division by w; with w = 0 it is left undivided.
  if (world[3] != 0)
    for (int i = 0; i < 3; ++i) world[i] /= world[3];
  const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, -1};
  double projected[3];
  // The unit normal lies along z, so x and y are kept and z becomes 0.
  vtkPlane::ProjectPoint(world, origin, normal, projected);
  return CVector3d(projected);
}

}  // namespace

GridFB::GridFB() { m_type = FB_GRID; }

GridFB::~GridFB() = default;

std::string GridFB::GetScaleText() const { return m_scaleText && m_scaleText->GetText() ? m_scaleText->GetText() : ""; }

void GridFB::GetGridLines(vtkActor* grid, std::vector<double>& xs, std::vector<double>& ys) {
  xs.clear();
  ys.clear();
  // Walks the pipeline that BuildGrid set up backwards, from mapper to geometry filter to
  // rectilinear grid. A null or different link leaves both vectors empty.
  auto* filter = grid && grid->GetMapper()
                     ? vtkRectilinearGridGeometryFilter::SafeDownCast(grid->GetMapper()->GetInputAlgorithm())
                     : nullptr;
  auto* mesh = filter ? vtkRectilinearGrid::SafeDownCast(filter->GetInput()) : nullptr;
  if (!mesh) return;
  for (vtkIdType i = 0; i < mesh->GetXCoordinates()->GetNumberOfTuples(); ++i)
    xs.push_back(mesh->GetXCoordinates()->GetTuple1(i));
  for (vtkIdType i = 0; i < mesh->GetYCoordinates()->GetNumberOfTuples(); ++i)
    ys.push_back(mesh->GetYCoordinates()->GetTuple1(i));
}

void GridFB::OnFBOpen() {
  vtkRenderer* layer = m_renderWindowManager->GetGridScaleRenderer();
  vtkCamera* camera = layer->GetActiveCamera();
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  const float distance = static_cast<float>(std::sqrt(vtkMath::Distance2BetweenPoints(focal, position)));
  // The layer is seen along -z with y up.
  camera->SetViewUp(0, 1, 0);
  camera->SetFocalPoint(focal);
  // Keeps the former distance to the focal point but puts the camera straight in front of it, on
  // the +z side.
  camera->SetPosition(focal[0], focal[1], focal[2] + distance);

  // A label of an earlier opening is replaced, not left behind.
  if (m_scaleLabel) layer->RemoveActor(m_scaleLabel);
  m_scaleText = vtkSmartPointer<vtkVectorText>::New();
  // A starting text; CreateGrid overwrites it once it has a step.
  m_scaleText->SetText("1mm");
  m_scaleText->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(m_scaleText->GetOutputPort());
  m_scaleLabel = vtkSmartPointer<vtkFollower>::New();
  m_scaleLabel->SetMapper(mapper);
  m_scaleLabel->SetCamera(camera);
  m_scaleLabel->SetScale(1);
  m_scaleLabel->GetProperty()->SetColor(1, 0, 0);
  layer->AddActor(m_scaleLabel);

  CreateGrid();
  m_scaleLabel->VisibilityOn();
  // CreateGrid can return early and keep the actors that OnFBClose hid, so they are switched on
  // here.
  if (m_minorGrid) m_minorGrid->VisibilityOn();
  if (m_majorGrid) m_majorGrid->VisibilityOn();
  Render();
}

void GridFB::OnFBClose() {
  if (m_minorGrid) m_minorGrid->VisibilityOff();
  if (m_majorGrid) m_majorGrid->VisibilityOff();
  if (m_scaleLabel) m_scaleLabel->VisibilityOff();
  Render();
}

bool GridFB::MouseWheelRolling(bool) {
  vtkRenderer* main = m_renderWindowManager->GetRenderer();
  // Runs even while the block is closed: a perspective main view gets a new clipping range and is
  // redrawn on each call.
  if (!main->GetActiveCamera()->GetParallelProjection()) {
    main->ResetCameraClippingRange();
    m_renderWindowManager->GetRenderWindow()->Render();
  }
  if (!GetIsFBOpened() || (!m_minorGrid && !m_majorGrid)) return false;
  CreateGrid();
  m_renderWindowManager->GetRenderWindow()->Render();
  return true;
}

// The direction passed on has no effect, since MouseWheelRolling ignores its argument.
void GridFB::Update() {
  if (GetIsFBOpened()) MouseWheelRolling(true);
}

vtkSmartPointer<vtkActor> GridFB::BuildGrid(double step, double width, double height, double z, const char* colour,
                                            double lineWidth) {
  vtkSmartPointer<vtkDoubleArray> xs = Lines(step, width);
  vtkSmartPointer<vtkDoubleArray> ys = Lines(step, height);
  auto zs = vtkSmartPointer<vtkDoubleArray>::New();
  zs->InsertNextValue(z);
  auto grid = vtkSmartPointer<vtkRectilinearGrid>::New();
  // The dimensions must equal the lengths of the coordinate arrays. The single z value makes the
  // grid one flat sheet, whose cell edges the wireframe representation draws as lines.
  grid->SetDimensions(static_cast<int>(xs->GetNumberOfTuples()), static_cast<int>(ys->GetNumberOfTuples()), 1);
  grid->SetXCoordinates(xs);
  grid->SetYCoordinates(ys);
  grid->SetZCoordinates(zs);
  auto filter = vtkSmartPointer<vtkRectilinearGridGeometryFilter>::New();
  filter->SetInputData(grid);
  filter->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(filter->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetRepresentationToWireframe();
  actor->GetProperty()->SetOpacity(0.5);
  // Unlit: lit wireframe lines take their shading from screen derivatives and turn dark along one axis.
  actor->GetProperty()->LightingOff();
  vtkNew<vtkNamedColors> colours;
  if (colours->ColorExists(colour))
    actor->GetProperty()->SetColor(colours->GetColor3d(colour).GetData());
  else
    actor->GetProperty()->SetColor(kFerrariRed[0], kFerrariRed[1],
                                   kFerrariRed[2]);  // VTK's table has no "Ferrari": black otherwise
  actor->GetProperty()->SetLineWidth(static_cast<float>(lineWidth));
  return actor;
}

void GridFB::CreateGrid() {
  if (!m_scaleText) return;  // the label comes with the first opening
  vtkRenderer* layer = m_renderWindowManager->GetGridScaleRenderer();
  vtkCamera* camera = layer->GetActiveCamera();
  // The layer has its own camera, so the zoom has to be copied before the corners are projected;
  // otherwise the extents would belong to the previous zoom.
  camera->SetParallelScale(m_renderWindowManager->GetRenderer()->GetActiveCamera()->GetParallelScale());
  layer->ResetCameraClippingRange();

  const int* size = m_renderWindowManager->GetRenderWindow()->GetSize();
  const CVector3d a = OnLayerPlane(layer, 0, 0);
  const CVector3d b = OnLayerPlane(layer, size[0], 0);
  const CVector3d c = OnLayerPlane(layer, 0, size[1]);
  // Ten percent more than the visible extent, measured from the lower left corner to the lower
  // right and the upper left one.
  const double width = 1.1 * (b - a).Length();
  const double height = 1.1 * (c - a).Length();
  // Extents that are not finite, or a width below 1, leave the previous grids and label as they
  // are.
  if (!std::isfinite(width) || !std::isfinite(height) || width / 0.1 < 10) return;
  const double n = width / 0.1;
  // A width of 22 gives n = 220 and step 0.1, a width of 44 gives n = 440 and step 1. The choice
  // looks at the width alone; the loop below also counts the height, so width 30 with height 200
  // starts at 0.1, would need 2003 lines and ends at 1.
  double step = n <= 300 ? 0.1 : n <= 2000 ? 1 : n <= 50000 ? 10 : 100;
  // Lines from -extent/2 - step to extent/2 + step: extent / step + 3 of them.
  while (std::max(width, height) / step + 3 > kMaxGridLines) step *= 10;

  // "%f" cut after the first decimal: 0.1mm, 1.0mm, 10.0mm, 100.0mm.
  char printed[64];
  std::snprintf(printed, sizeof printed, "%f", step);
  std::string text(printed);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text = text.substr(0, point + 2);
  m_scaleText->SetText((text + "mm").c_str());
  m_scaleText->Update();
  // Sits one percent inside the lower left corner. Its scale grows with the visible width, so the
  // text keeps its size on screen at each zoom.
  m_scaleLabel->SetPosition(a[0] + width / 100, a[1] + height / 100, 0);
  m_scaleLabel->SetScale(width / 100, width / 100, 1);

  // The old actors must leave the layer before the members are overwritten, or the layer would go
  // on drawing them.
  if (m_minorGrid) layer->RemoveActor(m_minorGrid);
  if (m_majorGrid) layer->RemoveActor(m_majorGrid);
  m_minorGrid = BuildGrid(step, width, height, 0.0, "Cyan", 0.5);
  // Both grids count from 0, so each coarse line falls on every tenth fine position. a[2] is 0
  // after the projection, which puts them in the same plane.
  m_majorGrid = BuildGrid(10 * step, width, height, a[2], "Ferrari", 1.5);
  layer->AddActor(m_minorGrid);
  layer->AddActor(m_majorGrid);
  Render();
}
