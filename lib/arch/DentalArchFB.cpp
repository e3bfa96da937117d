/*
 * Holds a curve, a tube actor and a pending transform for each jaw's dental arch, and switches
 * between the standard forms and the personal form that can be edited. Opening builds the
 * four-view layout, fills the side views with the teeth's second actors, applies the personal form
 * and then the jaw visibility; closing takes this down again. SetDentalArchType picks the curves,
 * UpdateDentalArchActor turns each into a tube, and OnArchVisible decides which tubes, buttons and
 * side views show. These paths share m_EditArch, m_ArchUnlocked and m_DentalArchVisible, so
 * showing both jaws, taking a standard form or closing first locks the jaw being edited.
 */
#include "arch/DentalArchFB.h"

#include <iostream>

#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTubeFilter.h>

#include "arch/AlignTeethObject.h"
#include "core/CMToLocalXFM.h"
#include "anatomy/DentalArchAxisObject.h"
#include "core/ImageButtonObject.h"
#include "arch/DentalArchFBShared.h"
#include "arch/DentalArchObject.h"
#include "arch/TeethProfileFB.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "anatomy/SproutHatObject.h"
#include "korvel/CCommonMethod.h"

using dental_arch_block::Identity;
using dental_arch_block::kJaws;

DentalArchFB::DentalArchFB()
    : m_MidWinActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_LowWinActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_BallPicker(vtkSmartPointer<vtkCellPicker>::New()),
      m_LockButton(std::make_unique<ImageButtonObject>()),
      m_AlignButton(std::make_unique<ImageButtonObject>()),
      m_ProfileFB(std::make_unique<TeethProfileFB>()),
      m_ActivatePicker(vtkSmartPointer<vtkCellPicker>::New()) {
  m_type = FB_DENTAL_ARCH;
  // Both transforms must exist from the start: SetDentalArchType builds the control balls before
  // the tubes, and each ball takes its jaw's transform as its user transform.
  m_ArchTransforms[kUpperArch] = Identity();
  m_ArchTransforms[kLowerArch] = Identity();
}

// Defaulted here rather than in the header, where the types held by the unique_ptr members are
// only forward declared and could not be deleted.
DentalArchFB::~DentalArchFB() = default;

AlignTeethObject* DentalArchFB::Align() const { return m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr; }

MouthObject* DentalArchFB::Mouth() const { return m_molvraData ? m_molvraData->GetMouthObject() : nullptr; }

// Looks up with find, since operator[] would insert a null actor for an absent jaw, and the loops
// over m_ArchActors dereference every entry.
vtkActor* DentalArchFB::GetArchActor(ArchType jaw) const {
  auto it = m_ArchActors.find(jaw);
  return it == m_ArchActors.end() ? nullptr : it->second.Get();
}

vtkActor* DentalArchFB::GetActivateButton(ArchType jaw) const {
  auto it = m_ActivateButtons.find(jaw);
  return it == m_ActivateButtons.end() ? nullptr : it->second.Get();
}

vtkTransform* DentalArchFB::GetArchTransform(ArchType jaw) const {
  auto it = m_ArchTransforms.find(jaw);
  return it == m_ArchTransforms.end() ? nullptr : it->second.Get();
}

// ---- life cycle ----

void DentalArchFB::OnFBInit() {
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr;
  if (mask) {
    // The old handle goes first, while m_AxisRenderer still holds the renderer it points to;
    // assigning the new renderer before this could free the old one under it.
    m_ArchAxis.reset();
    m_AxisRenderer = mask;
    m_ArchAxis = std::make_unique<DentalArchAxisObject>(mask, CVector3d(0, 0, 0), CVector3d(1, 0, 0),
                                                        CVector3d(0, 1, 0), CVector3d(0, 0, 1));
    m_ArchAxis->HideAxis();
  }
  // Needs the case data to be set. The image names are appended directly, so the path has to end
  // with a separator.
  const std::string exe = m_molvraData->GetExePath(true);
  m_LockButton->SetFirstImage(exe + "images/lock.png");
  m_LockButton->SetSecondImage(exe + "images/unLock_DentalArch.png");
  m_LockButton->SetScale(0.05, 0.05, 0.05);
  m_LockButton->SetVisible(false);
  m_LockButton->SetFaceMode(0);
  m_LockButton->SetPosition(0, 0, -5);
  if (main) m_LockButton->AddToRenderer(main);

  m_AlignButton->SetFirstImage(exe + "images/unlock_Align.png");
  m_AlignButton->SetSecondImage(exe + "images/unlock_Align.png");
  m_AlignButton->SetScale(0.05, 0.05, 0.05);
  m_AlignButton->SetVisible(false);
  m_AlignButton->SetFaceMode(0);
  // The zeros stand when the lock button has no image actor: h is then 0 and the align button sits
  // at z = -15. With an image 4 high it sits at -19.
  double bounds[6] = {0, 0, 0, 0, 0, 0};
  if (m_LockButton->GetImageActor(0)) m_LockButton->GetImageActor(0)->GetBounds(bounds);
  const double h = bounds[3] - bounds[2];
  m_AlignButton->SetPosition(0, 0, -5 - h - 10);
  if (main) m_AlignButton->AddToRenderer(main);

  // Limits picking to the two spheres added below, so a tooth lying in front of one cannot take
  // the click in MouseRelease.
  m_ActivatePicker->PickFromListOn();
  m_ActivateButtons[kUpperArch] = CCommonMethod::CreateSphere(0, 10, -20, 1, 1, 1, 0, 1);
  m_ActivateButtons[kLowerArch] = CCommonMethod::CreateSphere(0, -10, -20, 1, 1, 1, 0, 1);
  for (auto& [jaw, actor] : m_ActivateButtons) {
    if (main) main->AddActor(actor);
    m_ActivatePicker->AddPickList(actor);
    actor->SetVisibility(false);
  }
}

void DentalArchFB::OnFBExit() {
  m_ArchAxis.reset();
  m_AxisRenderer = nullptr;
  // The activate buttons are the case's: the picker would keep every case's
  // pair (and their meshes) for the session.
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& [jaw, actor] : m_ActivateButtons) {
    m_ActivatePicker->DeletePickList(actor);
    if (main) main->RemoveActor(actor);
  }
  // GetActivateButton returns null from here until OnFBInit builds a new pair.
  m_ActivateButtons.clear();
}

void DentalArchFB::OnFBOpen() {
  if (MouthObject* mouth = Mouth()) mouth->UpdateOcclusalInterference();
  if (m_renderWindowManager) m_renderWindowManager->SetWindowFourViewPort(true, 0.1);
  std::cout << "*****CMModuleTeethProfile::OpenModule" << std::endl;
  Render();
  m_ProfileFB->OnFBOpenForMinWin(m_functionBlockManager, m_renderWindowManager, m_molvraData);
  // Must come before ShowSubWindowTeeth, which walks the map filled here.
  InitalSubWindowTeeth();
  ShowSubWindowTeeth(kBothArch);
  m_LastVisibleArch = m_molvraData->GetVisibleArch();
  m_AlignReservedGap = false;
  // Cleared before OnArchVisible reads them to choose the lock state, so each opening starts with
  // both jaws locked.
  m_ArchUnlocked[0] = m_ArchUnlocked[1] = false;
  // Needs m_opened to be set by now; otherwise this call would ask the manager to open the block
  // again, and OnArchVisible below would return at once.
  SetDentalArchType(kPersonalDentalArch);
  m_BallPicker->PickFromListOn();
  // Comes after SetDentalArchType, which creates the tube actors whose visibility is set here.
  OnArchVisible(m_LastVisibleArch);
  Render();
}

void DentalArchFB::OnFBClose() {
  std::cout << "*****CMModuleTeethProfile::CloseModule" << std::endl;
  // Locks the edited jaw while its tube, balls and handle are still there to be updated.
  if (m_EditArch != -1) SetDentalArchLockState(m_EditArch, true);
  Render();
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& [jaw, actor] : m_ArchActors)
    if (main) main->RemoveActor(actor);
  // With the map empty, the next opening builds new actors, and only that path in
  // UpdateDentalArchActor sets the transforms back to identity.
  m_ArchActors.clear();
  ClearControlBalls(kUpperArch);
  ClearControlBalls(kLowerArch);
  ClearSideViewTeeth();
  m_ProfileFB->OnFBCloseForMinWin();
  if (m_renderWindowManager) m_renderWindowManager->SetWindowFourViewPort(false, 0);
  // The buttons, the spheres and the handle are made in OnFBInit and serve every opening, so
  // closing only resets and hides them.
  m_LockButton->ShowFirstImage();
  if (m_ArchAxis) m_ArchAxis->HideAxis();
  m_LockButton->SetVisible(false);
  m_AlignButton->SetVisible(false);
  for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
  if (m_functionBlockManager) m_functionBlockManager->OnViewChange();
  Render();
}

// ---- arch form and display ----

void DentalArchFB::SetDentalArchType(int type) {
  // A panel may choose the form before the block is open: open it properly so
  // that the layout is built, rather than only marking it opened.
  if (!m_opened) {
    // The manager opens whatever block is registered under this type, so it is asked only when
    // that block is this object. Otherwise the choice is logged and the form is still applied
    // below.
    if (m_functionBlockManager && m_functionBlockManager->GetFunctionBlock(m_type) == this) {
      m_functionBlockManager->OpenFunctionBlcok(m_type);
      // Only the personal form can stop here. For a standard form, say type 1, OnFBOpen has just
      // applied the personal one, and the code below must replace it.
      if (m_opened && type == kPersonalDentalArch) return;  // OnFBOpen applied it
    } else {
      LOG_INFO("arch form chosen while the block is not registered: ", type);
    }
  }
  const int visible = m_molvraData->GetVisibleArch();
  if (type == kPersonalDentalArch) {
    CreateDentalArchControlBalls(kUpperArch);
    CreateDentalArchControlBalls(kLowerArch);
    // With both jaws shown the user picks one through its sphere; with a single jaw shown the
    // choice is already made and the lock button appears instead.
    if (visible == kBothArch) {
      if (m_DentalArchVisible)
        for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(true);
      m_LockButton->SetVisible(false);
    } else {
      for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
      m_LockButton->SetVisible(m_DentalArchVisible);
    }
  } else {
    // Balls and handle edit only the personal arch, so editing ends before a standard form takes
    // over.
    if (m_EditArch != -1) SetDentalArchLockState(m_EditArch, true);
    m_LockButton->SetVisible(false);
    m_AlignButton->SetVisible(false);
    for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
    ResetArchTransforms();
    m_ArchUnlocked[0] = m_ArchUnlocked[1] = false;
    // kNoDentalArch puts the editing aids away and stops: m_DentalArchType, the curves and the
    // tubes keep the previous form.
    if (type == kNoDentalArch) return;
  }
  m_DentalArchType = type;
  for (ArchType jaw : kJaws) {
    // A jaw that is absent gets neither curve nor tube, so m_ArchActors may hold fewer than two
    // entries.
    if (!GetArchExist(jaw)) continue;
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
    if (!arch) continue;
    arch->SetDentalArchType(type);
    // Values below kPersonalDentalArch are standard forms. The call also fills front and forward,
    // which are not used here.
    if (type < kPersonalDentalArch) {
      CVector3d front, forward;
      m_ArchCurves[jaw] = arch->GetStandardDentalArch(type, front, forward);
    } else {
      m_ArchCurves[jaw] = arch->GetArchCurve(false);
    }
    // Has to run before the next line, because on the first call it creates the actor that line
    // dereferences.
    UpdateDentalArchActor(jaw);
    m_ArchActors[jaw]->SetVisibility(m_DentalArchVisible && (jaw == visible || visible == kBothArch));
  }
}

void DentalArchFB::UpdateDentalArchActor(const ArchType& jaw) {
  auto tube = vtkSmartPointer<vtkTubeFilter>::New();
  // A jaw without a curve gets an empty mesh, so the filter still has an input and the tube is
  // simply empty.
  tube->SetInputData(m_ArchCurves[jaw] ? m_ArchCurves[jaw] : vtkSmartPointer<vtkPolyData>::New());
  tube->SetNumberOfSides(5);
  tube->SetRadius(0.25);
  tube->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(tube->GetOutputPort());
  // An existing actor only gets a new mapper. Its colour, visibility and transform stay, so a
  // pending move of the arch survives a new curve.
  auto it = m_ArchActors.find(jaw);
  if (it != m_ArchActors.end()) {
    it->second->SetMapper(mapper);
    return;
  }
  // Post-multiplication makes each later move act after those already stored, in world axes;
  // RotateDentalArch depends on this order. The object is reset in place because the control balls
  // already refer to it.
  m_ArchTransforms[jaw]->PostMultiply();
  m_ArchTransforms[jaw]->Identity();
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  if (jaw == kUpperArch)
    actor->GetProperty()->SetColor(1, 0, 0);
  else
    actor->GetProperty()->SetColor(0, 1, 0);
  m_ArchActors[jaw] = actor;
  actor->SetUserTransform(m_ArchTransforms[jaw]);
  if (m_renderWindowManager && m_renderWindowManager->GetRenderer())
    m_renderWindowManager->GetRenderer()->AddActor(actor);
}

void DentalArchFB::SetWindowFourViewPort(bool on) {
  if (m_renderWindowManager) m_renderWindowManager->SetWindowFourViewPort(on, on ? 0.1 : 0.0);
}

void DentalArchFB::SetDentalArchVisible(bool on) {
  // Set before OnArchVisible, which reads it.
  m_DentalArchVisible = on;
  if (on) {
    OnArchVisible(m_molvraData->GetVisibleArch());
    return;
  }
  // Ends editing without going through SetDentalArchLockState. The test also keeps -1 away from
  // the array index and from 1 - m_EditArch, which turns 0 into 1 and 1 into 0 to name the other
  // jaw.
  if (m_EditArch == kUpperArch || m_EditArch == kLowerArch) {
    if (m_ArchAxis) m_ArchAxis->HideAxis();
    SetControlBallsVisible(kUpperArch, false);
    SetControlBallsVisible(kLowerArch, false);
    m_LockButton->ShowFirstImage();
    m_AlignButton->SetVisible(false);
    SetTeethOpacity(1 - m_EditArch, 1.0);
    // Dropping both picks makes a drag still under way find nothing to move.
    m_SelectBallIndex = -1;
    m_PickedAxisPart = -1;
    m_ArchUnlocked[m_EditArch] = false;
    m_EditArch = -1;
  }
  for (auto& [jaw, actor] : m_ArchActors) actor->SetVisibility(false);
  m_LockButton->SetVisible(false);
  for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
}

void DentalArchFB::ButtonsFaceCamera() {
  m_LockButton->FaceCamera();
  m_AlignButton->FaceCamera();
}

void DentalArchFB::OnArchVisible(const ArchType& v) {
  if (!m_opened || v == kNoArch) return;
  // Done before the lock state is applied, so that an opacity set there is not overwritten.
  SetTeethOpacity(kUpperArch, 1.0);
  SetTeethOpacity(kLowerArch, 1.0);
  if (m_DentalArchVisible) {
    if (v == kBothArch) {
      if (m_EditArch != -1) SetDentalArchLockState(m_EditArch, true);
      for (auto& [jaw, actor] : m_ArchActors) actor->SetVisibility(true);
      for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(m_DentalArchType == kPersonalDentalArch);
      m_LockButton->SetVisible(false);
      m_AlignButton->SetVisible(false);
      m_EditArch = -1;
    } else {
      for (auto& [jaw, actor] : m_ArchActors) actor->SetVisibility(jaw == v);
      if (m_DentalArchType == kPersonalDentalArch) {
        // Applies the state remembered for this jaw: an arch left unlocked is unlocked again, one
        // left locked stays locked.
        SetDentalArchLockState(v, !m_ArchUnlocked[v]);
        ButtonsFaceCamera();
      }
      // Set for a locked jaw too, so m_EditArch alone does not mean editing; MousePressMove also
      // tests m_ArchUnlocked.
      m_EditArch = v;
      for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
    }
  } else {
    for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
  }
  // Ball indices count within one jaw. Kept over a change of jaw, index 3 would grab ball 3 of the
  // other arch.
  if (v != m_LastVisibleArch) m_SelectBallIndex = -1;
  m_LastVisibleArch = v;
  ShowSubWindowTeeth(v);
  Render();
}

void DentalArchFB::OnTeethMove(const std::vector<ToothID>& ids) {
  if (GetIsFBOpened()) m_ProfileFB->OnTeethMoveForSubWin(ids);
}

// ---- side views ----

ToothObject* DentalArchFB::ShownTooth(ToothID id) const {
  MouthObject* mouth = Mouth();
  ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
  SproutHatObject* caps = m_molvraData->GetSproutHatObject();
  // The result may be null, so both users test it.
  return caps ? caps->ShownInPlaceOf(id, tooth) : tooth;
}

void DentalArchFB::InitalSubWindowTeeth() {
  m_SubWinToothActors.clear();
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = ShownTooth(id);
    if (!tooth || !tooth->GetSubWinToothActor()) continue;
    m_SubWinToothActors[id] = tooth->GetSubWinToothActor();
    m_SubWinToothActors[id]->GetProperty()->SetOpacity(tooth->GetHasSproutHat() ? 0.5 : 1.0);
  }
}

void DentalArchFB::ClearSideViewTeeth() {
  vtkRenderer* mid = m_renderWindowManager ? m_renderWindowManager->GetMidRenderer() : nullptr;
  vtkRenderer* low = m_renderWindowManager ? m_renderWindowManager->GetLowRenderer() : nullptr;
  // The two collections record what was added to each view. They are emptied only after the walk,
  // which needs their items to find the actors to remove.
  m_MidWinActors->InitTraversal();
  while (vtkActor* a = m_MidWinActors->GetNextActor())
    if (mid) mid->RemoveActor(a);
  m_LowWinActors->InitTraversal();
  while (vtkActor* a = m_LowWinActors->GetNextActor())
    if (low) low->RemoveActor(a);
  m_MidWinActors->RemoveAllItems();
  m_LowWinActors->RemoveAllItems();
}

void DentalArchFB::ShowSubWindowTeeth(ArchType shown) {
  ClearSideViewTeeth();
  vtkRenderer* mid = m_renderWindowManager ? m_renderWindowManager->GetMidRenderer() : nullptr;
  vtkRenderer* low = m_renderWindowManager ? m_renderWindowManager->GetLowRenderer() : nullptr;
  // Only the ids of the map are used. The actor is looked up again, as a cap may have come to
  // stand in for the tooth since the block was opened.
  for (auto& [id, stored] : m_SubWinToothActors) {
    const ArchType jaw = GetArchTypeOfTooth(id);
    ToothObject* tooth = ShownTooth(id);
    if (!tooth || tooth->GetIsPullOut() || tooth->GetIsValid()) continue;
    vtkActor* actor = tooth->GetSubWinToothActor();
    if (!actor) continue;
    actor->GetProperty()->SetOpacity(tooth->GetHasSproutHat() ? 0.5 : 1.0);
    actor->SetVisibility(true);
    // Each jaw is always in its own view, upper in the middle and lower below, and joins the
    // other's view when that other jaw is shown alone. For kUpperArch the middle view holds both
    // jaws and the lower view only the lower teeth.
    const bool inMid = jaw == kUpperArch ? true : shown == kUpperArch;
    const bool inLow = jaw == kLowerArch ? true : shown == kLowerArch;
    if (inMid) {
      if (mid) mid->AddActor(actor);
      m_MidWinActors->AddItem(actor);
    }
    if (inLow) {
      if (low) low->AddActor(actor);
      m_LowWinActors->AddItem(actor);
    }
  }
  if (shown == kBothArch) {
    SetSubWindowView(1, 1);
    SetSubWindowView(2, 2);
  } else if (shown == kUpperArch) {
    // The view holding both jaws turns to view 0, along the mouth's y axis; the other keeps
    // looking along z at its own jaw.
    SetSubWindowView(1, 0);
    SetSubWindowView(2, 2);
  } else if (shown == kLowerArch) {
    SetSubWindowView(1, 1);
    SetSubWindowView(2, 0);
  }
  Render();
}

void DentalArchFB::SetSubWindowView(int port, int view) {
  vtkRenderer* renderer = nullptr;
  if (m_renderWindowManager)
    renderer = port == 1   ? m_renderWindowManager->GetMidRenderer()
               : port == 2 ? m_renderWindowManager->GetLowRenderer()
                           : nullptr;
  MouthObject* mouth = Mouth();
  // Null when the block is not registered or has another type; the camera then stays as it is.
  auto* viewpoint =
      m_functionBlockManager
          ? dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL))
          : nullptr;
  if (!renderer || !mouth || !mouth->GetMouthTransform() || !viewpoint) {
    Render();
    return;
  }
  CVector3d y, z;
  // Directions come from the mouth's own axes, so the side views follow when the mouth is turned.
  mouth->GetMouthTransform()->GetLocalYAxis(y);
  mouth->GetMouthTransform()->GetLocalZAxis(z);
  CVector3d direction, up;
  if (view == 0) {
    direction = -y;
    up = -z;
  } else if (view == 1 && port == 1) {
    direction = -z;
    up = y;
  } else if (view == 2 && port == 2) {
    direction = z;
    up = -y;
  } else {
    Render();  // never requested: the camera stays
    return;
  }
  viewpoint->SetViewDirection(direction.Data(), up.Data(), true, renderer);
  Render();
}
