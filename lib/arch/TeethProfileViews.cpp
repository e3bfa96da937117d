// The profile's pictures over the main view and its two side views of the jaws.
#include <cstdio>
#include <iostream>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkPNGReader.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include "core/CMToLocalXFM.h"
#include "anatomy/SproutHatObject.h"
#include "arch/TeethProfileFB.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"

namespace {

// Display depth 0 is the near clipping plane, so the result is the world point of the pixel on
// that plane. The homogeneous result is divided by w to give a plain position; if w is 0 the
// coordinates are returned undivided instead of dividing by zero.
CVector3d DisplayToWorld(vtkRenderer* renderer, double x, double y) {
  renderer->SetDisplayPoint(x, y, 0);
  renderer->DisplayToWorld();
  double w[4];
  renderer->GetWorldPoint(w);
  if (w[3] != 0) return CVector3d(w[0] / w[3], w[1] / w[3], w[2] / w[3]);
  return CVector3d(w[0], w[1], w[2]);
}

// The fourth coordinate 1.0 marks p as a position, so the camera's translation applies to it. The
// display depth is dropped because the callers place flat labels, which need x and y.
void WorldToDisplay(vtkRenderer* renderer, const CVector3d& p, double out[2]) {
  renderer->SetWorldPoint(p[0], p[1], p[2], 1.0);
  renderer->WorldToDisplay();
  double d[3];
  renderer->GetDisplayPoint(d);
  out[0] = d[0];
  out[1] = d[1];
}

// The leading blank keeps the number a little away from the picture's edge. The value is rounded
// to two decimals, so 3.456 gives " 3.46"; a text too long for the buffer is cut by snprintf, not
// written past its end.
std::string Value(double v) {
  char text[64];
  std::snprintf(text, sizeof text, " %.2lf", v);
  return text;
}

// Reads the picture into the actor (made on first use) at display height y;
// returns the picture's height in pixel rows minus one.
int PlacePicture(vtkSmartPointer<vtkImageActor>& actor, const std::string& file, vtkRenderer* renderer, double x,
                 double y) {
  // The actor is reused after its first creation, so a second call with the same picture moves it
  // and does not make another one.
  if (!actor) actor = vtkSmartPointer<vtkImageActor>::New();
  auto reader = vtkSmartPointer<vtkPNGReader>::New();
  reader->SetFileName(file.c_str());
  // The reader must have run before its data extent is read at the end of this function.
  reader->Update();
  actor->GetMapper()->SetInputConnection(reader->GetOutputPort());
  actor->Update();
  // With the reader's default spacing of 1 a pixel becomes 0.07 world units, so a picture 100
  // pixels wide covers about 7 units whatever the window size.
  actor->SetScale(0.07, 0.07, 0.07);
  const CVector3d w = DisplayToWorld(renderer, x, y);
  // The shift of one unit follows the world z axis, not the viewing direction, and leaves x and y
  // as found for the pixel.
  actor->SetPosition(w[0], w[1], w[2] - 1);
  // VTK ignores a prop that the renderer already holds, which is what allows the same picture to
  // be placed twice in a row.
  renderer->AddViewProp(actor);
  int extent[6];
  reader->GetDataExtent(extent);
  return extent[3] - extent[2];
}

// Anchors the label to a picture that already has its place: x is the picture's position plus its
// scaled width, y lies the given share of its height below its position. The picture must be
// placed first, since its bounds and position are read here.
void PlaceLabel(vtkSmartPointer<vtkTextActor>& label, const std::string& text, int fontSize, vtkImageActor* picture,
                double factor, vtkRenderer* renderer) {
  if (!label) label = vtkSmartPointer<vtkTextActor>::New();
  label->SetInput(text.c_str());
  label->Modified();
  vtkTextProperty* property = label->GetTextProperty();
  property->SetFontSize(fontSize);
  property->SetFontFamily(VTK_COURIER);
  property->SetColor(0, 0, 0);
  property->SetJustificationToLeft();
  double bounds[6];
  picture->GetBounds(bounds);
  double position[3];
  picture->GetPosition(position);
  const CVector3d at(position[0] + (bounds[1] - bounds[0]), position[1] - factor * (bounds[3] - bounds[2]),
                     position[2]);
  double display[2];
  WorldToDisplay(renderer, at, display);
  // The label is a 2D actor positioned in pixels while the picture is a world object, so the two
  // drift apart when the window changes until OnResizeEvent sets the label again.
  label->SetPosition(display[0], display[1]);
  renderer->AddViewProp(label);
}

}  // namespace

// Builds up to four picture and label pairs in a column. The rows lie at 0.8 * height less 0, 1, 2
// and 3 steps of k * h, in the order initial overbite, final overbite, initial overjet, final
// overjet. With height 1000, scale 1 and h = 99 one step is 142.56 pixels, which gives rows at
// about 800, 657, 515 and 372.
void TeethProfileFB::AddOverbiteAndOverjetActors() {
  vtkRenderer* trans = m_renderWindowManager->GetTransRenderer();
  vtkRenderWindow* window = m_renderWindowManager->GetRenderWindow();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  if (!trans || !window || !mouth) return;
  double scale = m_functionBlockManager ? m_functionBlockManager->GetScreenScaleFactor() : 1.0;
  // Until the program gives the screen's factor it is 0, which would stack the four pictures on one row.
  if (!(scale > 0)) scale = 1.0;
  const int fontSize = OverbiteFontSize(m_language, scale);
  const int* size = window->GetSize();
  const int height = size[1];
  double viewport[4] = {0, 0, 1, 1};
  m_renderWindowManager->GetRenderer()->GetViewport(viewport);
  // The viewport's right edge cuts the window width down to the main view: 1600 pixels with an
  // edge at 0.76 give 1216, and the pictures then start at x = 912.
  const int mainWidth = static_cast<int>(size[0] * viewport[2]);
  std::cout << "windowSize[0]" << mainWidth << " windowSize[1]" << height << std::endl;
  const double x = 0.75 * mainWidth;
  const double k = 1.2 * (1.2 * scale);
  const std::string folder = m_molvraData->GetExePath(true) + "images/";
  // Language 0 takes the plain file names and any other value the "_en" ones.
  auto file = [&](const char* name) { return folder + name + (m_language == 0 ? ".png" : "_en.png"); };

  // Both variables are used for the initial and then for the final values. The initial labels have
  // their text before the second calculation overwrites the numbers.
  double overbite = 0, overjet = 0;
  if (mouth->CalcIncisorEdgePoints(overbite, overjet, true)) {
    PlacePicture(m_InitialOverbitImg, file("origin_overbite"), trans, x, 0.8 * height);
    PlaceLabel(m_InitialOverbitText, Value(overbite), fontSize, m_InitialOverbitImg, 0.25, trans);
    // The initial overjet picture is placed once to learn its height, then at its row.
    const int h = PlacePicture(m_InitialOverjetImg, file("origin_overjet"), trans, x, 0.8 * height);
    PlacePicture(m_InitialOverjetImg, file("origin_overjet"), trans, x, 0.8 * height - 2 * k * h);
    std::cout << "m_InitialOverjetImg height:: " << h << std::endl;
    PlaceLabel(m_InitialOverjetText, Value(overjet), fontSize, m_InitialOverjetImg, 0.25, trans);
  }
  // The initial and final pairs are independent: when one calculation fails, its pictures and
  // labels are not touched and the other pair still appears.
  if (mouth->CalcIncisorEdgePoints(overbite, overjet, false)) {
    // As with the initial overjet, the first placement yields the height h and the second one
    // moves the picture to its row.
    int h = PlacePicture(m_FinalOverbitImg, file("final_overbite"), trans, x, 0.8 * height);
    PlacePicture(m_FinalOverbitImg, file("final_overbite"), trans, x, 0.8 * height - k * h);
    LOG_NOTICE("m_FinalOverbitImg height:: ", h);
    std::cout << "m_FinalOverbitImg height:: " << h << std::endl;
    PlaceLabel(m_FinalOverbitText, Value(overbite), fontSize, m_FinalOverbitImg, 0.45, trans);
    h = PlacePicture(m_FinalOverjetImg, file("final_overjet"), trans, x, 0.8 * height);
    PlacePicture(m_FinalOverjetImg, file("final_overjet"), trans, x, 0.8 * height - 3 * k * h);
    LOG_NOTICE("m_FinalOverjetImg height: ", h);
    std::cout << "m_FinalOverjetImg height:: " << h << std::endl;
    PlaceLabel(m_FinalOverjetText, Value(overjet), fontSize, m_FinalOverjetImg, 0.25, trans);
  }
}

// The width and height passed in are not used. The pictures keep their world positions; the labels
// get new pixel positions from where the pictures now appear.
void TeethProfileFB::OnResizeEvent(int, int) {
  if (!m_opened) return;
  vtkRenderer* trans = m_renderWindowManager->GetTransRenderer();
  if (!trans) return;
  const std::pair<vtkTextActor*, vtkImageActor*> pairs[] = {{m_InitialOverbitText, m_InitialOverbitImg},
                                                            {m_InitialOverjetText, m_InitialOverjetImg},
                                                            {m_FinalOverbitText, m_FinalOverbitImg},
                                                            {m_FinalOverjetText, m_FinalOverjetImg}};
  for (const auto& [label, picture] : pairs) {
    // A pair is null when its calculation has not succeeded so far, because the actors are made on
    // first placement.
    if (!label || !picture) continue;
    double bounds[6], p[3];
    picture->GetBounds(bounds);
    picture->GetPosition(p);
    double display[2];
    WorldToDisplay(trans, CVector3d(p[0] + (bounds[1] - bounds[0]), p[1] - 0.25 * (bounds[3] - bounds[2]), p[2]),
                   display);
    label->SetPosition(display[0], display[1]);
  }
}

// Gives the object to draw for a tooth number: the eruption cap object decides whether a cap
// replaces the tooth. Without that object the tooth itself is returned, and the result can be
// null, so callers check it.
ToothObject* TeethProfileFB::ShownObject(ToothID id) const {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
  SproutHatObject* caps = m_molvraData->GetSproutHatObject();
  return caps ? caps->ShownInPlaceOf(id, tooth) : tooth;
}

// Records which side view actor belongs to each tooth number, without adding it to a renderer.
// ShowSubWindowTeeth draws the actors stored here, so this must run again after a cap is shown or
// hidden.
void TeethProfileFB::InitalSubWindowTeeth() {
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* shown = ShownObject(id);
    if (!shown || !shown->GetSubWinToothActor()) continue;
    m_subWinActors[id] = shown->GetSubWinToothActor();
    if (shown->GetHasSproutHat()) m_subWinActors[id]->GetProperty()->SetOpacity(0.5);
  }
}

void TeethProfileFB::ShowSubWindowTeeth(ArchType visible) {
  vtkRenderer* mid = m_renderWindowManager->GetMidRenderer();
  vtkRenderer* low = m_renderWindowManager->GetLowRenderer();
  // Removes the listed actors from the renderer and then forgets them. The list is emptied even
  // without a renderer, so repeated calls neither pile up actors nor leave old ones in the view.
  auto empty = [](vtkActorCollection* actors, vtkRenderer* renderer) {
    actors->InitTraversal();
    while (vtkActor* actor = actors->GetNextActor())
      if (renderer) renderer->RemoveActor(actor);
    actors->RemoveAllItems();
  };
  empty(m_midWinActors, mid);
  empty(m_lowWinActors, low);

  // Which side views take each jaw's teeth, and the view types of the two cameras.
  bool upperToMid = true, upperToLow = false, lowerToMid = false, lowerToLow = true;
  int midView = 1, lowView = 2;
  // With the upper arch alone the middle view shows both jaws from view type 0, while the bottom
  // view keeps the lower jaw. The other branch mirrors this for the lower arch: both jaws go to
  // the bottom view.
  if (visible == kUpperArch) {
    lowerToMid = true;
    midView = 0;
  } else if (visible != kBothArch) {
    upperToLow = true;
    lowView = 0;
  }
  for (const auto& [id, actor] : m_subWinActors) {
    ToothObject* shown = ShownObject(id);
    // Despite its name, a true GetIsValid() excludes the tooth here, just as a pulled-out tooth is
    // excluded.
    if (!shown || shown->GetIsPullOut() || shown->GetIsValid()) continue;
    // The opacity is set on each pass, since the actor may still carry a value from an earlier
    // display.
    actor->GetProperty()->SetOpacity(shown->GetHasSproutHat() ? 0.5 : 1.0);
    actor->VisibilityOn();
    const bool upper = GetArchTypeOfTooth(id) == kUpperArch;
    if ((upper ? upperToMid : lowerToMid) && mid) {
      mid->AddActor(actor);
      m_midWinActors->AddItem(actor);
    }
    if ((upper ? upperToLow : lowerToLow) && low) {
      low->AddActor(actor);
      m_lowWinActors->AddItem(actor);
    }
  }
  SetSubWindowView(VIEWPORT_MIDDLE, midView);
  SetSubWindowView(VIEWPORT_BOTTOM, lowView);
  if (mid) mid->Render();
  if (low) low->Render();
  Render();
}

// Points a side view's camera along an axis of the mouth frame. Type 0 works for both side views,
// type 1 for the middle one and type 2 for the bottom one; another combination leaves the camera
// alone and still renders.
void TeethProfileFB::SetSubWindowView(ViewPortType viewport, int viewType) {
  vtkRenderer* renderer = viewport == VIEWPORT_MIDDLE   ? m_renderWindowManager->GetMidRenderer()
                          : viewport == VIEWPORT_BOTTOM ? m_renderWindowManager->GetLowRenderer()
                                                        : nullptr;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  auto* control = dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
  if (renderer && mouth && control) {
    CVector3d y, z;
    // The axes come from the mouth transform, so the views turn with the mouth. With an unrotated
    // frame type 0 looks along (0, -1, 0) with (0, 0, -1) up.
    mouth->GetMouthTransform()->GetLocalYAxis(y);
    mouth->GetMouthTransform()->GetLocalZAxis(z);
    CVector3d direction, up;
    bool known = true;
    if (viewType == 0) {
      direction = -y;
      up = -z;
    } else if (viewport == VIEWPORT_MIDDLE && viewType == 1) {
      direction = -z;
      up = y;
    } else if (viewport == VIEWPORT_BOTTOM && viewType == 2) {
      direction = z;
      up = -y;
    } else {
      known = false;
    }
    if (known) {
      double d[3] = {direction[0], direction[1], direction[2]};
      double u[3] = {up[0], up[1], up[2]};
      control->SetViewDirection(d, u, true, renderer);
    }
  }
  Render();
}
