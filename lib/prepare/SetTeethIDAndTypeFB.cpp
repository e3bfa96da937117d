/*
 * Draws a numbered label beside each seed of the visible jaw and lets the user change its tooth id
 * and type or delete the seed. Opening copies ids and types from the SeedObject into m_labels,
 * keyed by seed index; clicks edit that copy and closing writes it back. Deletion goes straight to
 * the split block and then closes the gap in the keys. Labels are anchored in the main scene but
 * drawn in the overlay renderer, so after a change of the main camera UpdateAllUI has to project
 * them again. OnFBOpen must have set the renderers and the jaw before the drawing methods run.
 */
#include "prepare/SetTeethIDAndTypeFB.h"

#include <cmath>

#include <vtkCamera.h>
#include <vtkLineSource.h>
#include <vtkPNGReader.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>
#include <vtkVectorText.h>

#include "core/ImageButtonObject.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"

namespace {

constexpr double kImageScale = 0.07;
constexpr double kTextScale = 1.5;
// Measured in the main scene, from the seed to its label's anchor, before projection.
// kCandidateOffset is applied after projection, in overlay units.
constexpr double kAnchorDistance = 13.0;
constexpr double kCandidateOffset = 7.0;
const CVector3d kWhite(1, 1, 1);
const CVector3d kSelectedColour(0.255, 0.525, 0.67);

// Direction of each tooth id's label around its seed (degrees), so that the
// labels fan out around the arch.
constexpr float kAngles[33] = {0,   10,  10,  25,  30,  37,  45,  70, 90, 110, 135, 143, 150, 155, 170, 170, 180,
                               170, 170, 155, 150, 143, 135, 110, 90, 80, 45,  37,  30,  25,  10,  10,  0};

// Tests x and y with the edges excluded and leaves z out, as the overlay pieces are offset in z.
// Visibility plays no part, so MousePress checks it separately for the candidate plates and type
// buttons.
bool Contains(vtkImageActor* actor, const CVector3d& q) {
  if (!actor) return false;
  const double* b = actor->GetBounds();
  return q[0] > b[0] && q[0] < b[1] && q[1] > b[2] && q[1] < b[3];
}

}  // namespace

SetTeethIDAndTypeFB::SetTeethIDAndTypeFB() : m_deleteButton(std::make_unique<ImageButtonObject>()) {
  m_type = FB_SET_TEETH_ID_AND_TYPE;
}

SetTeethIDAndTypeFB::~SetTeethIDAndTypeFB() = default;

// Ids outside 0..32 get angle 0 instead of reading past the table.
double SetTeethIDAndTypeFB::LabelAngle(ToothID id) { return (id >= 0 && id <= 32) ? kAngles[id] : 0.0; }

SeedObject* SetTeethIDAndTypeFB::Seeds() { return m_molvraData ? m_molvraData->GetSeedObject(m_arch) : nullptr; }

std::string SetTeethIDAndTypeFB::Prefix() const {
  return (m_molvraData && m_molvraData->GetLanguageType() != 0) ? "Eng" : "";
}

// Lifecycle.

void SetTeethIDAndTypeFB::OnFBOpen() {
  if (!m_molvraData || !m_renderWindowManager) return;
  m_imageFolder = ProgramDataPath("images\\toothid\\");
  m_arch = m_molvraData->GetVisibleArch();
  m_labelCount = Seeds()->GetSeedCount();
  m_selected = -1;
  m_infoShown = false;

  m_mainRenderer = m_renderWindowManager->GetRenderer();
  m_overlayRenderer = m_renderWindowManager->GetTransRenderer();
  const std::string deleteImage = m_imageFolder + (Prefix().empty() ? "Delete.png" : "Eng_Delete.png");
  m_deleteButton->SetFirstImage(deleteImage);
  m_deleteButton->SetSecondImage(deleteImage);
  m_deleteButton->SetScale(0.09, 0.09, 0.09);
  // A later workbench brings renderers of its own: the button moves to the
  // overlay it is drawn and picked in now.
  if (m_deleteButtonRenderer.GetPointer() != m_overlayRenderer.GetPointer()) {
    if (m_deleteButtonRenderer) m_deleteButton->RemoveFromRenderer(m_deleteButtonRenderer);
    m_deleteButton->AddToRenderer(m_overlayRenderer);
    m_deleteButtonRenderer = m_overlayRenderer;
  }
  m_deleteButton->SetVisible(false);

  // Saved before SetFixedView moves the camera; OnFBClose uses both values to bring the view back
  // for the lower jaw.
  vtkCamera* camera = m_mainRenderer->GetActiveCamera();
  m_savedParallelScale = camera->GetParallelScale();
  camera->GetFocalPoint(m_savedFocalPoint);

  // Init projects the labels with the camera as it stands, then SetFixedView moves that camera.
  // UpdateAllUI has to come last, or the labels would stay where the old view put them.
  Init();
  SetFixedView();
  UpdateAllUI();
  if (m_functionBlockManager) m_functionBlockManager->SetOperateStep(m_arch == kUpperArch ? 4 : 10);
}

void SetTeethIDAndTypeFB::OnFBClose() {
  // The main renderer is set in OnFBOpen, so null means there was no successful opening and there
  // is nothing to write back.
  if (!m_mainRenderer) return;
  m_mainRenderer->InteractiveOn();
  m_overlayRenderer->InteractiveOff();
  SetToothIdInfoVisible(false);
  // The labels are only hidden here; InitToothInfo takes their actors out of the overlay at the
  // next opening.
  SetTeethIdVisible(false);
  UpdateTeethIdAndTypeToSeedObject();
  if (m_arch == kLowerArch) {
    auto* view = m_functionBlockManager
                     ? dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL))
                     : nullptr;
    if (view)
      view->ZoomInAndCenterWithPickedPoint(1.0, m_savedParallelScale, m_savedFocalPoint, false, 50, false, nullptr,
                                           nullptr);
  } else {
    SetViewZoomFactor(1);
  }
  m_deleteButton->SetVisible(false);
  m_mainRenderer->ResetCamera();
  Render();
}

void SetTeethIDAndTypeFB::InitToothInfo() {
  // The labels of the last opening go, so that openings do not pile up
  // hidden actors in the overlay.
  for (auto& [i, label] : m_labels)
    for (vtkProp* prop : {static_cast<vtkProp*>(label.numberText), static_cast<vtkProp*>(label.leaderLine),
                          static_cast<vtkProp*>(label.plate), static_cast<vtkProp*>(label.typePicture)})
      if (prop && m_overlayRenderer) m_overlayRenderer->RemoveViewProp(prop);
  m_labels.clear();
  SeedObject* seeds = Seeds();
  if (!seeds) return;
  const bool provisional = seeds->GetIdsProvisional();
  const int n = m_labelCount;
  const int j = 16 * m_arch;
  for (int i = 0; i < n; ++i) {
    ToothIdLabel label;
    // The range leaves one id free for each seed before and after this one. With 14 seeds and
    // m_arch 0, seed 0 may take ids 1 to 3 and seed 13 ids 14 to 16.
    label.minId = j + i + 1;
    label.maxId = j + i + 17 - n;
    // Provisional ids are centred in the jaw's 16: 14 seeds get 2 to 15 when m_arch is 0. An odd
    // remainder rounds down, so 15 seeds get 1 to 15. Confirmed ids are taken from the seeds
    // unchanged.
    if (!provisional)
      label.toothId = seeds->GetSeed(i).toothId;
    else
      label.toothId = n > 15 ? j + i + 1 : j + i + (16 - n) / 2 + 1;
    label.toothType = seeds->GetSeed(i).toothType;
    m_labels[i] = label;
  }
}

void SetTeethIDAndTypeFB::SetFixedView() {
  auto* view = m_functionBlockManager
                   ? dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL))
                   : nullptr;
  if (!view || !m_mainRenderer) return;
  if (m_arch == kUpperArch) {
    view->DisplayUpViewpoint();
    SetViewZoomFactor(0.8);
  } else if (m_arch == kLowerArch) {
    view->DisplayDownViewpoint();
    // Takes the scene point under the middle of the window's width, a third of the way up, as the
    // new centre. It must be read after DisplayDownViewpoint, because the conversion uses the
    // current camera.
    const int* size = m_mainRenderer->GetRenderWindow()->GetSize();
    m_mainRenderer->SetDisplayPoint(0.5 * size[0], size[1] / 3.0, 0);
    m_mainRenderer->DisplayToWorld();
    double p[4];
    m_mainRenderer->GetWorldPoint(p);
    view->ZoomInAndCenterWithPickedPoint(1.0, m_savedParallelScale, p, false, 50, false, nullptr, nullptr);
    SetViewZoomFactor(0.8);
    m_mainRenderer->ResetCameraClippingRange();
  }
}

// The factor is relative to the present zoom and is split into nine equal ratios, each rendered,
// so the view glides. For 0.8 each step is about 0.9755, and nine of them multiply back to 0.8; a
// factor below 1 zooms out.
void SetTeethIDAndTypeFB::SetViewZoomFactor(double factor) {
  if (!m_mainRenderer) return;
  const double step = std::pow(factor, 1.0 / 9);
  for (int k = 0; k < 9; ++k) {
    vtkCamera* camera = m_mainRenderer->GetActiveCamera();
    camera->Zoom(step);
    camera->Modified();
    m_mainRenderer->SetActiveCamera(camera);
    Render();
  }
}

// Input.

bool SetTeethIDAndTypeFB::MousePress(MouseEvent button) {
  if (!m_opened || !m_renderWindowManager || !m_renderWindowManager->GetRenderWindowInteractor()) return false;
  const int* at = m_renderWindowManager->GetRenderWindowInteractor()->GetEventPosition();
  CVector3d q;
  // The click is converted through the overlay renderer, since the bounds it is compared with are
  // overlay coordinates.
  CalculatorWorldPos(CVector3d(at[0], at[1], 0), q);
  if (button == MOUSE_LEFT) {
    // One number names what was hit: -1 nothing, 0 and up a label's index, 20 or 21 the lower or
    // higher candidate id, 30 to 32 a type button. OnLabelButtonDown tests for a label index
    // first, so the scheme needs at most 20 labels.
    int code = -1;
    for (const auto& [i, label] : m_labels)
      if (Contains(label.plate, q)) {
        code = i;
        break;
      }
    // Tested after the labels so that a candidate or type button lying over a neighbour's plate
    // wins. Hidden ones are skipped because their bounds would still match.
    if (m_infoShown) {
      for (int k = 0; k < 2; ++k)
        if (m_candidatePlates[k] && m_candidatePlates[k]->GetVisibility() && Contains(m_candidatePlates[k], q)) {
          code = 20 + k;
          break;
        }
      for (int k = 0; k < 3; ++k)
        if (m_typeButtons[k] && m_typeButtons[k]->GetVisibility() && Contains(m_typeButtons[k], q)) {
          code = 30 + k;
          break;
        }
    }
    // The delete button comes before whatever lies beneath it. Any other left click hides it
    // again, even one that hits nothing.
    if (m_deleteButton->Pick(at[0], at[1])) {
      OnDeleteButtonDown();
    } else {
      OnLabelButtonDown(code);
      m_deleteButton->SetVisible(false);
      Render();
    }
  } else if (button == MOUSE_RIGHT) {
    for (const auto& [i, label] : m_labels)
      if (Contains(label.plate, q)) {
        ShowDeleteButton(i);
        break;
      }
  }
  return false;
}

// A drag with the left or middle button can turn or shift the main view, so the labels are
// projected again during the move.
bool SetTeethIDAndTypeFB::MousePressMove(MouseEvent button) {
  if (!m_opened) return false;
  if (button == MOUSE_LEFT || button == MOUSE_MIDDLE) UpdateAllUI();
  return false;
}

bool SetTeethIDAndTypeFB::MouseWheelRolling(bool) {
  if (!m_opened) return false;
  UpdateAllUI();
  return true;
}

void SetTeethIDAndTypeFB::OnViewChange() {
  if (m_opened) UpdateAllUI();
}

// Puts back the normal plate, white number and type picture. An index with no label, such as one
// left from before a deletion, is ignored.
void SetTeethIDAndTypeFB::Deselect(int index) {
  if (!m_labels.count(index)) return;
  UpdateBackgroud(index, TOOTHID_NORMAL);
  UpdateText(index, kWhite, false);
  UpdateToothTypePic(index, true);
}

void SetTeethIDAndTypeFB::OnLabelButtonDown(int code) {
  // A click on empty space ends the selection and closes the candidate and type buttons.
  if (code == -1) {
    SetToothIdInfoVisible(false);
    if (m_selected >= 0) Deselect(m_selected);
    m_selected = -1;
    m_deleteButton->SetVisible(false);
    return;
  }
  if (code < 0 || code >= m_labelCount) {
    // Codes from 20 up act on the label already selected, so without one there is nothing to
    // change.
    if (!m_labels.count(m_selected)) return;
    ToothIdLabel& label = m_labels[m_selected];
    if (code == 20 || code == 21) {
      // The new id is not checked against the label's range here. That rests on
      // UpdateToothCandidateIds hiding a candidate outside minId..maxId and on MousePress ignoring
      // hidden plates.
      UpdateText(m_selected, code == 20 ? -1 : 1);
    } else if (code >= 30 && code <= 32) {
      // Codes 30, 31 and 32 stand for types 2, 3 and 4. Choosing the type the label already has
      // sets it back to 0.
      const int type = code - 28;
      label.toothType = label.toothType == type ? 0 : type;
    } else {
      return;
    }
    ShowSelectToothIdInfo(m_selected);
    return;
  }
  if (m_selected >= 0) Deselect(m_selected);
  // Set before the buttons are drawn, because GetConditionPath looks at m_selected to decide which
  // type button appears chosen.
  m_selected = code;
  UpdateBackgroud(code, TOOTHID_SELECTED);
  UpdateText(code, kSelectedColour, true);
  UpdateToothTypePic(code, false);
  ShowSelectToothIdInfo(code);
}

// Moves one id by step and pushes neighbours along so that no two labels share an id. Raising the
// 3 in 3,4,6 gives 4, pushes the 4 to 5 and stops at 6, as there is no clash left. Lowering the 6
// in 3,5,6 gives 3,4,5 in the same way.
void SetTeethIDAndTypeFB::UpdateText(int index, int step) {
  if (index < 0 || index >= m_labelCount || !m_labels.count(index)) return;
  int d = (m_labels[index].toothId += step);
  UpdateText(index, kSelectedColour, true);
  if (step > 0) {
    for (int e = index + 1; e < m_labelCount; ++e) {
      ToothIdLabel& next = m_labels[e];
      // d is the id just taken by the label before. The push ends at the first label that does not
      // hold it, or at one that would have to pass its own maxId.
      if (d >= next.maxId || next.toothId != d) break;
      next.toothId = d + 1;
      d = next.toothId;
      UpdateText(e, kWhite, false);
    }
  } else {
    for (int e = index - 1; e >= 0; --e) {
      ToothIdLabel& previous = m_labels[e];
      if (previous.minId >= d || previous.toothId != d) break;
      previous.toothId = d - 1;
      d = previous.toothId;
      UpdateText(e, kWhite, false);
    }
  }
}

// Acts on m_selected, which ShowDeleteButton sets on a right click. The seed is deleted under the
// same index as the label, so this must happen before the labels are shifted.
void SetTeethIDAndTypeFB::OnDeleteButtonDown() {
  const int s = m_selected;
  if (s < 0 || s >= m_labelCount) return;
  if (m_functionBlockManager)
    if (auto* split = dynamic_cast<SplitTeethFB*>(m_functionBlockManager->GetFunctionBlock(FB_SPLIT_TEETH)))
      split->DeleteSeed(m_arch, s);
  ToothIdLabel& gone = m_labels[s];
  // The actors leave the overlay before the shift below overwrites this entry; afterwards no
  // pointer would be left to remove them by.
  for (vtkProp* prop : {static_cast<vtkProp*>(gone.numberText), static_cast<vtkProp*>(gone.leaderLine),
                        static_cast<vtkProp*>(gone.plate), static_cast<vtkProp*>(gone.typePicture)})
    if (prop && m_overlayRenderer) m_overlayRenderer->RemoveViewProp(prop);
  SetToothIdInfoVisible(false);
  // Moves later labels down one key so that key and seed index agree again. Deleting 1 of 0..3
  // moves 2 to 1 and 3 to 2; the erase then drops key 3, whose actors live on under key 2. The
  // tooth ids are not renumbered.
  for (int i = s + 1; i < m_labelCount; ++i) m_labels[i - 1] = m_labels[i];
  m_labels.erase(m_labelCount - 1);
  --m_labelCount;
  m_selected = -1;
  m_deleteButton->SetVisible(false);
  Render();
}

void SetTeethIDAndTypeFB::UpdateTeethIdAndTypeToSeedObject() {
  SeedObject* seeds = Seeds();
  if (!seeds) return;
  for (int i = 0; i < seeds->GetSeedCount(); ++i) {
    auto found = m_labels.find(i);
    if (found == m_labels.end()) continue;
    // Compared before SetToothId, after which the two ids would be equal and the step would not be
    // recorded.
    if (seeds->GetSeed(i).toothId != found->second.toothId && m_functionBlockManager)
      m_functionBlockManager->SetUpdatedOperateStep(m_arch, m_functionBlockManager->GetOperateStep());
    const bool changed = seeds->SetToothId(i, found->second.toothId);
    seeds->SetToothType(i, found->second.toothType);
    // Only a changed id marks the cutting lines outdated; a changed type alone does not.
    if (changed) seeds->SetLinesOutdated(true);
  }
  // From now on InitToothInfo takes the stored ids instead of giving them out by position.
  seeds->SetIdsProvisional(false);
}

// Overlay geometry.

void SetTeethIDAndTypeFB::CalculatorScreenPos(const CVector3d& world, CVector3d& display) {
  m_mainRenderer->SetWorldPoint(world[0], world[1], world[2], 1);
  m_mainRenderer->WorldToDisplay();
  double d[3];
  m_mainRenderer->GetDisplayPoint(d);
  display = CVector3d(d);
}

void SetTeethIDAndTypeFB::CalculatorWorldPos(const CVector3d& display, CVector3d& world) {
  if (!m_overlayRenderer) return;
  // Display depth 0 is used for each point, so the depth a seed has in the main scene is lost and
  // the callers' small z offsets decide the layering.
  m_overlayRenderer->SetDisplayPoint(display[0], display[1], 0);
  m_overlayRenderer->DisplayToWorld();
  double w[4];
  m_overlayRenderer->GetWorldPoint(w);
  world = CVector3d(w[0], w[1], w[2]);
}

// Gives the overlay position that covers the same pixel as a main-scene point. The answer holds
// for the current cameras only and must not be kept across a view change.
CVector3d SetTeethIDAndTypeFB::OverlayPoint(const CVector3d& world) {
  CVector3d display, overlay;
  CalculatorScreenPos(world, display);
  CalculatorWorldPos(display, overlay);
  return overlay;
}

void SetTeethIDAndTypeFB::CalPosition(int index) {
  SeedObject* seeds = Seeds();
  auto found = m_labels.find(index);
  if (!seeds || found == m_labels.end()) return;
  const CVector3d s = seeds->GetSeed(index).seedPoint;
  // Turns the vector (-13, 0, 0) about the y axis by the id's angle; VTK normalises the axis, so
  // its length of 0.1 has no effect. Id 8 has 90 degrees, which puts the anchor 13 units along +z,
  // and id 16 has 180, which puts it along +x. A changed id therefore moves the label at the next
  // call.
  vtkNew<vtkTransform> rotation;
  rotation->RotateWXYZ(LabelAngle(found->second.toothId), 0, static_cast<double>(0.1f), 0);
  double offset[3];
  rotation->TransformPoint(CVector3d(-kAnchorDistance, 0, 0).Data(), offset);
  found->second.seedPoint = s;
  found->second.anchor = s + CVector3d(offset);
}

CVector3d SetTeethIDAndTypeFB::Centre(vtkImageActor* actor) {
  const double* b = actor->GetBounds();
  return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
}

void SetTeethIDAndTypeFB::Size(vtkImageActor* actor, double& w, double& h) {
  const double* b = actor->GetBounds();
  w = b[1] - b[0];
  h = b[3] - b[2];
  // An actor without a picture can report reversed bounds such as 1 to -1, which would give -2.
  // The negated test turns that, and NaN, into 0.
  if (!(w >= 0)) w = 0;
  if (!(h >= 0)) h = 0;
}

vtkImageData* SetTeethIDAndTypeFB::Image(const std::string& path) {
  // Pictures are read once per path. A file that cannot be read leaves an empty image in the
  // cache, so the warning comes once and the file is not tried again.
  vtkSmartPointer<vtkImageData>& image = m_images[path];
  if (!image) {
    image = vtkSmartPointer<vtkImageData>::New();
    vtkNew<vtkPNGReader> reader;
    if (reader->CanReadFile(path.c_str())) {
      reader->SetFileName(path.c_str());
      reader->Update();
      image->DeepCopy(reader->GetOutput());
    } else {
      LOG_WARNING("image missing: ", path);
    }
  }
  return image;
}

// Needs the picture and scale set beforehand, because the size is read from the scaled bounds. The
// position is that of the picture's corner: a plate 6 by 4 centred on (10, 5) goes to (7, 3).
void SetTeethIDAndTypeFB::PlaceCentred(vtkImageActor* actor, const CVector3d& centre, double dz) {
  actor->SetPosition(0, 0, 0);
  double w, h;
  Size(actor, w, h);
  actor->SetPosition(centre[0] - w / 2, centre[1] - h / 2, centre[2] + dz);
}

void SetTeethIDAndTypeFB::Init() {
  InitToothInfo();
  for (auto& [i, label] : m_labels) {
    // The order matters: the anchor comes first, then the plate, since UpdateText and
    // UpdateToothTypePic return early without a plate and centre their content on it.
    CalPosition(i);
    InitBackgroud(i, label.anchor, TOOTHID_NORMAL);
    InitText(i, label.toothId, label.anchor);
    InitLine(i, label.seedPoint, label.anchor);
    UpdateToothTypePic(i, true);
  }
  Render();
}

void SetTeethIDAndTypeFB::InitBackgroud(int index, CVector3d anchor, ToothidOperateType op) {
  ToothIdLabel& label = m_labels[index];
  label.plate = vtkSmartPointer<vtkImageActor>::New();
  m_overlayRenderer->AddActor(label.plate);
  label.plate->SetScale(kImageScale);
  label.plate->SetInputData(Image(GetBackgroudPath(op, label.toothType)));
  PlaceCentred(label.plate, OverlayPoint(anchor), -0.0045);
}

void SetTeethIDAndTypeFB::UpdateBackgroud(int index, ToothidOperateType op) {
  auto found = m_labels.find(index);
  if (found == m_labels.end() || !found->second.plate) return;
  found->second.plate->SetInputData(Image(GetBackgroudPath(op, found->second.toothType)));
  PlaceCentred(found->second.plate, OverlayPoint(found->second.anchor), -0.0045);
}

// Centres the text on the target in x and y by means of a user transform, leaving the z given by
// SetPosition. Mapper, scale and position must be set before the call, as the shift is worked out
// from the resulting bounds.
void SetTeethIDAndTypeFB::CentreText(vtkFollower* text, const CVector3d& target) {
  auto shift = vtkSmartPointer<vtkTransform>::New();
  // A fresh identity transform removes the shift of the previous call, which would otherwise be
  // part of the bounds measured next.
  text->SetUserTransform(shift);
  const double* b = text->GetBounds();
  shift->Translate(target[0] - (b[0] + b[1]) / 2, target[1] - (b[2] + b[3]) / 2, 0);
  // The follower reads the transform's matrix as it stands when set.
  shift->Update();
  // VTK ignores a call with the transform the actor already holds, so it is cleared first to make
  // the second call take effect.
  text->SetUserTransform(nullptr);
  text->SetUserTransform(shift);
}

void SetTeethIDAndTypeFB::InitText(int index, ToothID id, CVector3d anchor) {
  ToothIdLabel& label = m_labels[index];
  label.toothId = id;
  label.numberText = vtkSmartPointer<vtkFollower>::New();
  label.numberText->SetUserTransform(vtkSmartPointer<vtkTransform>::New());
  m_overlayRenderer->AddActor(label.numberText);
  (void)anchor;
  UpdateText(index, kWhite, false);
}

void SetTeethIDAndTypeFB::UpdateText(int index, CVector3d colour, bool selected) {
  auto found = m_labels.find(index);
  if (found == m_labels.end() || !found->second.numberText || !found->second.plate) return;
  ToothIdLabel& label = found->second;
  vtkNew<vtkVectorText> text;
  // The label keeps the internal id; the conversion to FDI is made for display alone.
  text->SetText(std::to_string(ToothIDToFDI(label.toothId)).c_str());
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(text->GetOutputPort());
  label.numberText->SetMapper(mapper);
  label.numberText->SetCamera(m_overlayRenderer->GetActiveCamera());
  label.numberText->SetScale(kTextScale);
  label.numberText->GetProperty()->SetColor(colour[0], colour[1], colour[2]);
  const CVector3d o = OverlayPoint(label.anchor);
  label.numberText->SetPosition(o[0], o[1], o[2] - 0.003);
  double w, h;
  Size(label.plate, w, h);
  // An unselected number sits a fourteenth of the plate's height above the centre, 0.5 for a plate
  // 7 high; a selected one is centred exactly.
  CentreText(label.numberText, Centre(label.plate) + CVector3d(0, selected ? 0 : h / 14, 0));
}

void SetTeethIDAndTypeFB::UpdateTextColor(int index, CVector3d colour) {
  auto found = m_labels.find(index);
  if (found != m_labels.end() && found->second.numberText)
    found->second.numberText->GetProperty()->SetColor(colour[0], colour[1], colour[2]);
}

void SetTeethIDAndTypeFB::InitLine(int index, CVector3d seedPoint, CVector3d anchor) {
  ToothIdLabel& label = m_labels[index];
  const CVector3d p = OverlayPoint(seedPoint), q = OverlayPoint(anchor);
  vtkNew<vtkLineSource> line;
  // A full unit lower in z, while the label's other pieces are some thousandths apart, which keeps
  // the line clear of their layers.
  line->SetPoint1(p[0], p[1], p[2] - 1);
  line->SetPoint2(q[0], q[1], q[2] - 1);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(line->GetOutputPort());
  // UpdateAllUI calls this at each view change, so the previous line has to go or lines would pile
  // up.
  if (label.leaderLine) m_overlayRenderer->RemoveActor(label.leaderLine);
  label.leaderLine = vtkSmartPointer<vtkActor>::New();
  label.leaderLine->SetMapper(mapper);
  label.leaderLine->GetProperty()->SetColor(0, 0, 0);
  m_overlayRenderer->AddActor(label.leaderLine);
}

void SetTeethIDAndTypeFB::UpdateToothTypePic(int index, bool visible) {
  auto found = m_labels.find(index);
  if (found == m_labels.end() || !found->second.plate) return;
  ToothIdLabel& label = found->second;
  if (!label.typePicture) {
    label.typePicture = vtkSmartPointer<vtkImageActor>::New();
    m_overlayRenderer->AddActor(label.typePicture);
    label.typePicture->SetScale(kImageScale);
    label.typePicture->SetOpacity(1);
  }
  // Types 2 to 4 have a picture; for the others the actor is kept but hidden, ready for a later
  // change.
  if (label.toothType < 2 || label.toothType > 4) {
    label.typePicture->VisibilityOff();
    return;
  }
  label.typePicture->SetInputData(Image(GetToothTypePath(label.toothType)));
  double bw, bh, pw, ph;
  Size(label.plate, bw, bh);
  label.typePicture->SetPosition(0, 0, 0);
  Size(label.typePicture, pw, ph);
  const CVector3d c = Centre(label.plate);
  // The picture's centre lies 0.3 of the plate height below the plate's centre. With a plate 10
  // high centred at y 20 and a picture 2 high, its corner goes to y 16 and its centre to 17.
  label.typePicture->SetPosition(c[0] - pw / 2, c[1] - 0.3 * bh - ph / 2, c[2] + 0.0045);
  label.typePicture->PickableOff();
  label.typePicture->SetVisibility(visible);
}

void SetTeethIDAndTypeFB::UpdateAllUI() {
  if (!m_overlayRenderer) return;
  for (auto& [i, label] : m_labels) {
    CalPosition(i);
    if (label.plate) PlaceCentred(label.plate, OverlayPoint(label.anchor), -0.0045);
    // The present colour is read back and passed on so that a selected number keeps its colour
    // while it is moved.
    UpdateText(i, CVector3d(label.numberText ? label.numberText->GetProperty()->GetColor() : kWhite.Data()), false);
    InitLine(i, label.seedPoint, label.anchor);
    UpdateToothTypePic(i, true);
  }
  if (m_labels.count(m_selected)) {
    if (m_infoShown) {
      UpdateToothCandidateIds(m_selected, m_labels[m_selected].anchor);
      UpdateToothTypeCondition(m_selected, m_labels[m_selected].anchor);
    }
    // The button has a position of its own, so a visible one is placed again beside its label.
    if (m_deleteButton->GetImageActor(0) && m_deleteButton->GetImageActor(0)->GetVisibility())
      ShowDeleteButton(m_selected);
  }
  Render();
}

void SetTeethIDAndTypeFB::ShowSelectToothIdInfo(int index) {
  auto found = m_labels.find(index);
  if (found == m_labels.end()) return;
  // The candidates must be done first: UpdateToothTypeCondition reads their visibility to decide
  // how far out its buttons start.
  UpdateToothCandidateIds(index, found->second.anchor);
  UpdateToothTypeCondition(index, found->second.anchor);
  m_infoShown = true;
  Render();
}

void SetTeethIDAndTypeFB::UpdateToothCandidateIds(int index, CVector3d) {
  auto found = m_labels.find(index);
  if (found == m_labels.end() || !found->second.plate) return;
  const ToothIdLabel& label = found->second;
  const CVector3d b = Centre(label.plate);
  for (int k = 0; k < 2; ++k) {
    const int v = k == 0 ? label.toothId - 1 : label.toothId + 1;
    // Offers the ids one below and one above, within the label's range. With range 1 to 3, id 2
    // shows both neighbours, while id 1 shows just the higher one.
    const bool shown = k == 0 ? v >= label.minId : v <= label.maxId;
    if (m_candidateTexts[k]) m_candidateTexts[k]->SetVisibility(shown);
    if (m_candidatePlates[k]) m_candidatePlates[k]->SetVisibility(shown);
    if (!shown) continue;
    const CVector3d c = b + CVector3d(k == 0 ? -kCandidateOffset : kCandidateOffset, 0, 0);
    // One pair of plates and texts is created on first need and then moved to whichever label is
    // selected.
    if (!m_candidatePlates[k]) {
      m_candidatePlates[k] = vtkSmartPointer<vtkImageActor>::New();
      m_candidatePlates[k]->SetScale(kImageScale);
      m_candidatePlates[k]->SetInputData(Image(GetConditionPath(-1)));
      m_overlayRenderer->AddActor(m_candidatePlates[k]);
      m_candidatePlates[k]->SetOpacity(1);
    }
    PlaceCentred(m_candidatePlates[k], c, 0.0015);
    m_candidatePlates[k]->PickableOn();
    if (!m_candidateTexts[k]) {
      m_candidateTexts[k] = vtkSmartPointer<vtkFollower>::New();
      m_candidateTexts[k]->SetUserTransform(vtkSmartPointer<vtkTransform>::New());
      m_overlayRenderer->AddActor(m_candidateTexts[k]);
    }
    vtkNew<vtkVectorText> text;
    text->SetText(std::to_string(ToothIDToFDI(v)).c_str());
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(text->GetOutputPort());
    m_candidateTexts[k]->SetMapper(mapper);
    m_candidateTexts[k]->SetCamera(m_overlayRenderer->GetActiveCamera());
    m_candidateTexts[k]->SetScale(kTextScale);
    m_candidateTexts[k]->GetProperty()->SetColor(kSelectedColour[0], kSelectedColour[1], kSelectedColour[2]);
    m_candidateTexts[k]->SetPosition(c[0], c[1], c[2] + 0.002);
    CentreText(m_candidateTexts[k], Centre(m_candidatePlates[k]));
  }
}

void SetTeethIDAndTypeFB::UpdateToothTypeCondition(int index, CVector3d anchor) {
  auto found = m_labels.find(index);
  if (found == m_labels.end()) return;
  const CVector3d o = OverlayPoint(anchor);
  const int e = found->second.toothId;
  // The type buttons extend to the left for upper ids up to 8 and lower ids above 24, otherwise to
  // the right.
  const bool left = (m_arch == kUpperArch && e <= 8) || (m_arch != kUpperArch && e > 24);
  vtkImageActor* nearPlate = m_candidatePlates[left ? 0 : 1];
  const bool near = nearPlate && nearPlate->GetVisibility();
  for (int k = 0; k < 3; ++k) {
    if (!m_typeButtons[k]) {
      m_typeButtons[k] = vtkSmartPointer<vtkImageActor>::New();
      m_typeButtons[k]->SetScale(kImageScale);
      m_overlayRenderer->AddActor(m_typeButtons[k]);
    }
    m_typeButtons[k]->SetInputData(Image(GetConditionPath(k + 1)));
    m_typeButtons[k]->SetPosition(0, 0, 0);
    double w, h;
    Size(m_typeButtons[k], w, h);
    // The first button starts further out when a candidate plate occupies that side. For a button
    // 5 wide on the right, the centres lie 10.5, 16.5 and 22.5 from the anchor with a candidate
    // there, and 5.5, 11.5 and 17.5 without.
    const double gap = (near ? 2.1 : 1.1) * w;
    const double step = (k * 2.4) * w * 0.5;
    const double x = left ? o[0] - w * 0.5 - gap - step : o[0] - w * 0.5 + gap + step;
    m_typeButtons[k]->SetPosition(x, o[1] - h * 0.5, o[2] - 0.0015);
    m_typeButtons[k]->PickableOn();
    m_typeButtons[k]->SetOpacity(1);
    m_typeButtons[k]->VisibilityOn();
  }
}

void SetTeethIDAndTypeFB::SetToothIdInfoVisible(bool visible) {
  for (auto& text : m_candidateTexts)
    if (text) text->SetVisibility(visible);
  for (auto& plate : m_candidatePlates)
    if (plate) plate->SetVisibility(visible);
  for (auto& button : m_typeButtons)
    if (button) button->SetVisibility(visible);
  // MousePress and UpdateAllUI go by this flag, so it has to change together with the actors.
  m_infoShown = visible;
  Render();
}

void SetTeethIDAndTypeFB::SetTeethIdVisible(bool visible) {
  for (auto& [i, label] : m_labels) {
    if (label.plate) label.plate->SetVisibility(visible);
    if (label.numberText) label.numberText->SetVisibility(visible);
    if (label.typePicture) label.typePicture->SetVisibility(visible);
    if (label.leaderLine) label.leaderLine->SetVisibility(visible);
  }
  Render();
}

void SetTeethIDAndTypeFB::ShowDeleteButton(int index) {
  auto found = m_labels.find(index);
  if (found == m_labels.end() || !found->second.plate) return;
  // The selection moves here even without a left click, since OnDeleteButtonDown deletes whatever
  // m_selected names.
  m_selected = index;
  const CVector3d o = OverlayPoint(found->second.anchor);
  const CVector3d c = Centre(found->second.plate);
  double w, h;
  Size(found->second.plate, w, h);
  const int half = m_labelCount / 2;
  double x = o[0], y = o[1];
  if (m_arch == kUpperArch || m_arch == kLowerArch) {
    // Picks the side of the plate from the place in the row. With 14 labels the button goes to the
    // right for upper indices 8 to 13 and lower indices 0 to 6, and to the left for the rest.
    const bool farSide = m_arch == kUpperArch ? index > half : index < half;
    // With the candidates open the button also moves off the label's row, up for the upper jaw and
    // down for the lower, to stay clear of them.
    if (m_infoShown) {
      if (m_arch == kUpperArch) {
        x = farSide ? c[0] + w * 1.3 * 0.51 : c[0] - w * 1.2 * 1.51;
        y = c[1] + h * 1.1 * 0.5;
      } else {
        x = farSide ? c[0] + w * 1.4 * 0.51 : c[0] - w * 1.2 * 1.51;
        y = c[1] - h * 1.3;
      }
    } else {
      double w0, h0;
      m_deleteButton->GetImageSize(0, w0, h0);
      x = farSide ? c[0] + w * 0.9 * 0.51 : c[0] - w * 0.8 * 1.51;
      y = c[1] - h0 * 0.38;
    }
  }
  m_deleteButton->SetVisible(true);
  m_deleteButton->SetPosition(x, y, o[2] - 0.001);
  m_deleteButton->FaceCamera();
  Render();
}

void SetTeethIDAndTypeFB::GetToothCandidateStartPos(int index, CVector3d& out) {
  auto found = m_labels.find(index);
  if (found != m_labels.end()) out = found->second.anchor;
}

// A type outside 0..4 in the normal state yields the bare folder, which Image() cannot read, so
// the plate gets an empty picture of size 0.
std::string SetTeethIDAndTypeFB::GetBackgroudPath(ToothidOperateType op, int type) {
  if (op == TOOTHID_SELECTED || op == TOOTHID_HOVER) return m_imageFolder + "backgroud_3.png";
  if (op != TOOTHID_NORMAL) return m_imageFolder;
  if (type == 0 || type == 1) return m_imageFolder + "backgroud_1.png";
  if (type >= 2 && type <= 4) return m_imageFolder + "backgroud_2.png";
  return m_imageFolder;
}

std::string SetTeethIDAndTypeFB::GetConditionPath(int k) {
  if (k == -1) return m_imageFolder + "backgroud_4.png";
  if (k < 1 || k > 3) return m_imageFolder + Prefix();
  // Button k stands for type k + 1. If the selected label has that type, the number is 11 * k: for
  // k = 2 and type 3 it is Component_22 instead of Component_2.
  const bool chosen = m_labels.count(m_selected) && m_labels[m_selected].toothType == k + 1;
  return m_imageFolder + Prefix() + "Component_" + (chosen ? std::to_string(11 * k) : std::to_string(k)) + ".png";
}

// Types 2, 3 and 4 map to Component_4, 5 and 6, apart from the numbers 1 to 3 used by the buttons.
std::string SetTeethIDAndTypeFB::GetToothTypePath(int type) {
  if (type < 2 || type > 4) return m_imageFolder + Prefix();
  return m_imageFolder + Prefix() + "Component_" + std::to_string(type + 2) + ".png";
}
