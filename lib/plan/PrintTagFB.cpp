/*
 * Turns a left click in the 3D view into a print tag on a tooth or on the gum and previews it
 * there. MousePress notes where the button went down; MouseRelease discards drags and calls the
 * armed mode's placing method, which picks an actor, stores the point in the case's PrintTagObject
 * and asks that object for the mesh. Previews live in per-jaw meshes and actors wired together by
 * OnFBInit, which must run before placing; OnFBOpen calls it when no actors exist yet. Points are
 * kept in the picked actor's own coordinates, and the preview takes over that actor's transform.
 */
#include "plan/PrintTagFB.h"

#include <cmath>

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "anatomy/GingivaObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "plan/PrintTagObject.h"

namespace {

// The picked world point in the actor's own coordinates.
CVector3d ToLocal(vtkActor* actor, const double world[3]) {
  // The matrix starts as identity, so an actor without a linear user transform gives the world
  // point back unchanged. With a shift by (10, 0, 0), world (12, 1, 0) becomes (2, 1, 0).
  vtkNew<vtkMatrix4x4> inverse;
  if (auto* user = vtkLinearTransform::SafeDownCast(actor->GetUserTransform()))
    vtkMatrix4x4::Invert(user->GetMatrix(), inverse);
  double in[4] = {world[0], world[1], world[2], 1.0}, out[4];
  inverse->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

}  // namespace

PrintTagFB::PrintTagFB() { m_type = FB_PRINT_TAG; }

PrintTagFB::~PrintTagFB() {
  // The renderer holds its own references to the actors, so they would stay in the scene after
  // this block is gone.
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  if (!renderer) return;
  for (int jaw = 0; jaw < 2; ++jaw)
    for (vtkActor* actor : {m_toothTagActors[jaw].Get(), m_gingivaTagActors[jaw].Get()})
      if (actor) renderer->RemoveActor(actor);
}

void PrintTagFB::OnFBInit() {
  m_gingivaPicker = vtkSmartPointer<vtkCellPicker>::New();
  // Picking looks at the listed gum actors alone, so a crown in front of the gum does not block
  // the click.
  m_gingivaPicker->PickFromListOn();
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (GingivaObject* gum = m_molvraData ? m_molvraData->GetGingivaObject(jaw) : nullptr)
      if (gum->GetGingivaActor()) m_gingivaPicker->AddPickList(gum->GetGingivaActor());
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (int jaw = 0; jaw < 2; ++jaw) {
    // A repeated initialisation has to take the old actors out of the scene before their pointers
    // are replaced. Testing the tooth actor covers both, since the two kinds are created together
    // below.
    if (renderer && m_toothTagActors[jaw]) {
      renderer->RemoveActor(m_toothTagActors[jaw]);
      renderer->RemoveActor(m_gingivaTagActors[jaw]);
    }
    m_toothTagPolyData[jaw] = vtkSmartPointer<vtkPolyData>::New();
    m_gingivaTagPolyData[jaw] = vtkSmartPointer<vtkPolyData>::New();
    for (auto* pair : {&m_toothTagActors[jaw], &m_gingivaTagActors[jaw]}) {
      *pair = vtkSmartPointer<vtkActor>::New();
      vtkNew<vtkPolyDataMapper> mapper;
      // The mapper holds on to this mesh object, so placing a tag must copy geometry into it;
      // replacing the pointer would leave the actor drawing the old mesh.
      mapper->SetInputData(pair == &m_toothTagActors[jaw] ? m_toothTagPolyData[jaw] : m_gingivaTagPolyData[jaw]);
      (*pair)->SetMapper(mapper);
      (*pair)->VisibilityOff();
      if (renderer) renderer->AddActor(*pair);
    }
    m_toothTagActors[jaw]->GetProperty()->SetColor(0, 0, 0);
  }
  m_isPrintToothTag = m_isPrintGingivaTag = false;
}

void PrintTagFB::OnFBExit() { m_gingivaPicker = nullptr; }

void PrintTagFB::OnFBOpen() {
  if (!m_toothTagActors[0]) OnFBInit();
  m_isPrintToothTag = m_isPrintGingivaTag = false;
}

// Hides the previews and disarms both modes; the tags themselves stay in the PrintTagObject.
void PrintTagFB::OnFBClose() {
  m_isPrintToothTag = m_isPrintGingivaTag = false;
  for (int jaw = 0; jaw < 2; ++jaw)
    for (vtkActor* actor : {m_toothTagActors[jaw].Get(), m_gingivaTagActors[jaw].Get()})
      if (actor) actor->VisibilityOff();
  Render();
}

void PrintTagFB::SetTextOnGingiva(std::string text) {
  if (PrintTagObject* tags = m_molvraData ? m_molvraData->GetPrintTagObject() : nullptr)
    tags->SetGingivaText(std::move(text));
}

std::string PrintTagFB::GingivaPreviewText(ArchType jaw) const {
  const std::string acronym = m_molvraData ? m_molvraData->GetPatientNameAcronym().substr(0, 3) : std::string();
  // An acronym under three bytes is used whole: "AB" with the lower jaw gives "AB000000-1-L00".
  return acronym + (jaw == kLowerArch ? "000000-1-L00" : "000000-1-U00");
}

bool PrintTagFB::MousePress(MouseEvent button) {
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (button == MOUSE_LEFT && rwi) {
    m_pressPosition[0] = rwi->GetEventPosition()[0];
    m_pressPosition[1] = rwi->GetEventPosition()[1];
  }
  return false;
}

bool PrintTagFB::MouseRelease(MouseEvent button) {
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!GetIsFBOpened() || button != MOUSE_LEFT || !rwi || !m_molvraData) return false;
  const int x = rwi->GetEventPosition()[0], y = rwi->GetEventPosition()[1];
  // Release at (103, 103) after a press at (100, 100) is about 4.2 pixels and a click; (103, 104)
  // is exactly 5 and a drag.
  if (std::hypot(x - m_pressPosition[0], y - m_pressPosition[1]) >= 5.0) return false;  // a drag
  if (m_isPrintGingivaTag) return PlaceGingivaTag(x, y);
  if (m_isPrintToothTag) return PlaceToothTag(x, y);
  return false;
}

bool PrintTagFB::PlaceGingivaTag(int x, int y) {
  if (!m_gingivaPicker || !m_gingivaPicker->Pick(x, y, 0, m_renderWindowManager->GetMaskRenderer())) return false;
  vtkActor* actor = m_gingivaPicker->GetActor();
  if (!actor) return false;
  GingivaObject* lower = m_molvraData->GetGingivaObject(kLowerArch);
  // The pick list holds the jaws' gum actors, so a hit that is not the lower gum is the upper one.
  const ArchType jaw = lower && lower->GetGingivaActor() == actor ? kLowerArch : kUpperArch;
  PrintTagObject* tags = m_molvraData->GetPrintTagObject();
  if (!tags) return false;
  // Stored first, because CreateGingivaTagPolyData reads the point back from the tag object.
  tags->SetGingivaTag(jaw, ToLocal(actor, m_gingivaPicker->GetPickPosition()));
  m_gingivaTagPolyData[jaw]->DeepCopy(tags->CreateGingivaTagPolyData(jaw, GingivaPreviewText(jaw)));
  m_isPrintGingivaTag = false;
  // The transform object is shared, not copied, so the preview follows later changes made to it.
  m_gingivaTagActors[jaw]->SetUserTransform(actor->GetUserTransform());
  m_gingivaTagActors[jaw]->VisibilityOn();
  Render();
  return true;
}

bool PrintTagFB::PlaceToothTag(int x, int y) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkCellPicker* picker = mouth ? mouth->GetToothPicker() : nullptr;
  if (!picker || !picker->Pick(x, y, 0, m_renderWindowManager->GetMaskRenderer())) return false;
  vtkActor* actor = picker->GetActor();
  const ToothID tooth = actor ? mouth->GetToothIdByActor(actor) : kNoTooth;
  const ArchType jaw = GetArchTypeOfTooth(tooth);
  PrintTagObject* tags = m_molvraData->GetPrintTagObject();
  // The jaw indexes two-element arrays below. A hit outside both jaws leaves the mode armed, so
  // the user can click again.
  if (!IsJaw(jaw) || !tags) return false;
  tags->SetToothTag(tooth, ToLocal(actor, picker->GetPickPosition()));
  m_toothTagPolyData[jaw]->DeepCopy(tags->CreateToothTagPolyData(jaw, "00"));
  m_isPrintToothTag = false;
  m_toothTagActors[jaw]->SetUserTransform(actor->GetUserTransform());
  m_toothTagActors[jaw]->VisibilityOn();
  Render();
  return true;
}

void PrintTagFB::OnArchVisible(const ArchType& arch) {
  if (arch != kUpperArch && arch != kLowerArch && arch != kBothArch) return;
  for (int jaw = 0; jaw < 2; ++jaw) {
    // Comparing with the loop index relies on the two jaw values being 0 and 1. A jaw whose tag
    // was not yet placed has an empty mesh, so showing it draws nothing.
    const bool shown = arch == kBothArch || arch == jaw;
    for (vtkActor* actor : {m_toothTagActors[jaw].Get(), m_gingivaTagActors[jaw].Get()})
      if (actor) actor->SetVisibility(shown);
  }
  Render();
}
