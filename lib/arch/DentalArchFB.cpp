#include "arch/DentalArchFB.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <vtkLine.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransformFilter.h>
#include <vtkTubeFilter.h>

#include "arch/AlignTeethObject.h"
#include "core/CMToLocalXFM.h"
#include "anatomy/DentalArchAxisObject.h"
#include "anatomy/GingivaObject.h"
#include "core/ImageButtonObject.h"
#include "arch/DentalArchObject.h"
#include "arch/TeethProfileFB.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "anatomy/SproutHatObject.h"
#include "korvel/CCommonMethod.h"

namespace {

constexpr ArchType kJaws[2] = {kUpperArch, kLowerArch};

vtkSmartPointer<vtkTransform> Identity() {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  return t;
}

CVector3d Apply(vtkTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

}  // namespace

DentalArchFB::DentalArchFB()
    : m_MidWinActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_LowWinActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_BallPicker(vtkSmartPointer<vtkCellPicker>::New()),
      m_LockButton(std::make_unique<ImageButtonObject>()),
      m_AlignButton(std::make_unique<ImageButtonObject>()),
      m_ProfileFB(std::make_unique<TeethProfileFB>()),
      m_ActivatePicker(vtkSmartPointer<vtkCellPicker>::New()) {
  m_type = FB_DENTAL_ARCH;
  m_ArchTransforms[kUpperArch] = Identity();
  m_ArchTransforms[kLowerArch] = Identity();
}

DentalArchFB::~DentalArchFB() = default;

AlignTeethObject* DentalArchFB::Align() const { return m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr; }

MouthObject* DentalArchFB::Mouth() const { return m_molvraData ? m_molvraData->GetMouthObject() : nullptr; }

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
    m_ArchAxis.reset();
    m_AxisRenderer = mask;
    m_ArchAxis = std::make_unique<DentalArchAxisObject>(mask, CVector3d(0, 0, 0), CVector3d(1, 0, 0),
                                                        CVector3d(0, 1, 0), CVector3d(0, 0, 1));
    m_ArchAxis->HideAxis();
  }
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
  double bounds[6] = {0, 0, 0, 0, 0, 0};
  if (m_LockButton->GetImageActor(0)) m_LockButton->GetImageActor(0)->GetBounds(bounds);
  const double h = bounds[3] - bounds[2];
  m_AlignButton->SetPosition(0, 0, -5 - h - 10);
  if (main) m_AlignButton->AddToRenderer(main);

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
  m_ActivateButtons.clear();
}

void DentalArchFB::OnFBOpen() {
  if (MouthObject* mouth = Mouth()) mouth->UpdateOcclusalInterference();
  if (m_renderWindowManager) m_renderWindowManager->SetWindowFourViewPort(true, 0.1);
  std::cout << "*****CMModuleTeethProfile::OpenModule" << std::endl;
  Render();
  m_ProfileFB->OnFBOpenForMinWin(m_functionBlockManager, m_renderWindowManager, m_molvraData);
  InitalSubWindowTeeth();
  ShowSubWindowTeeth(kBothArch);
  m_LastVisibleArch = m_molvraData->GetVisibleArch();
  m_AlignReservedGap = false;
  m_ArchUnlocked[0] = m_ArchUnlocked[1] = false;
  SetDentalArchType(kPersonalDentalArch);
  m_BallPicker->PickFromListOn();
  OnArchVisible(m_LastVisibleArch);
  Render();
}

void DentalArchFB::OnFBClose() {
  std::cout << "*****CMModuleTeethProfile::CloseModule" << std::endl;
  if (m_EditArch != -1) SetDentalArchLockState(m_EditArch, true);
  Render();
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& [jaw, actor] : m_ArchActors)
    if (main) main->RemoveActor(actor);
  m_ArchActors.clear();
  ClearControlBalls(kUpperArch);
  ClearControlBalls(kLowerArch);
  vtkRenderer* mid = m_renderWindowManager ? m_renderWindowManager->GetMidRenderer() : nullptr;
  vtkRenderer* low = m_renderWindowManager ? m_renderWindowManager->GetLowRenderer() : nullptr;
  m_MidWinActors->InitTraversal();
  while (vtkActor* a = m_MidWinActors->GetNextActor())
    if (mid) mid->RemoveActor(a);
  m_LowWinActors->InitTraversal();
  while (vtkActor* a = m_LowWinActors->GetNextActor())
    if (low) low->RemoveActor(a);
  m_MidWinActors->RemoveAllItems();
  m_LowWinActors->RemoveAllItems();
  m_ProfileFB->OnFBCloseForMinWin();
  if (m_renderWindowManager) m_renderWindowManager->SetWindowFourViewPort(false, 0);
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
    if (m_functionBlockManager && m_functionBlockManager->GetFunctionBlock(m_type) == this) {
      m_functionBlockManager->OpenFunctionBlcok(m_type);
      if (m_opened && type == kPersonalDentalArch) return;  // OnFBOpen applied it
    } else {
      LOG_INFO("arch form chosen while the block is not registered: ", type);
    }
  }
  const int visible = m_molvraData->GetVisibleArch();
  if (type == kPersonalDentalArch) {
    CreateDentalArchControlBalls(kUpperArch);
    CreateDentalArchControlBalls(kLowerArch);
    if (visible == kBothArch) {
      if (m_DentalArchVisible)
        for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(true);
      m_LockButton->SetVisible(false);
    } else {
      for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
      m_LockButton->SetVisible(m_DentalArchVisible);
    }
  } else {
    if (m_EditArch != -1) SetDentalArchLockState(m_EditArch, true);
    m_LockButton->SetVisible(false);
    m_AlignButton->SetVisible(false);
    for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
    ResetArchTransforms();
    m_ArchUnlocked[0] = m_ArchUnlocked[1] = false;
    if (type == kNoDentalArch) return;
  }
  m_DentalArchType = type;
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
    if (!arch) continue;
    arch->SetDentalArchType(type);
    if (type < kPersonalDentalArch) {
      CVector3d front, forward;
      m_ArchCurves[jaw] = arch->GetStandardDentalArch(type, front, forward);
    } else {
      m_ArchCurves[jaw] = arch->GetArchCurve(false);
    }
    UpdateDentalArchActor(jaw);
    m_ArchActors[jaw]->SetVisibility(m_DentalArchVisible && (jaw == visible || visible == kBothArch));
  }
}

void DentalArchFB::UpdateDentalArchActor(const ArchType& jaw) {
  auto tube = vtkSmartPointer<vtkTubeFilter>::New();
  tube->SetInputData(m_ArchCurves[jaw] ? m_ArchCurves[jaw] : vtkSmartPointer<vtkPolyData>::New());
  tube->SetNumberOfSides(5);
  tube->SetRadius(0.25);
  tube->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(tube->GetOutputPort());
  auto it = m_ArchActors.find(jaw);
  if (it != m_ArchActors.end()) {
    it->second->SetMapper(mapper);
    return;
  }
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
  m_DentalArchVisible = on;
  if (on) {
    OnArchVisible(m_molvraData->GetVisibleArch());
    return;
  }
  if (m_EditArch == kUpperArch || m_EditArch == kLowerArch) {
    if (m_ArchAxis) m_ArchAxis->HideAxis();
    SetControlBallsVisible(kUpperArch, false);
    SetControlBallsVisible(kLowerArch, false);
    m_LockButton->ShowFirstImage();
    m_AlignButton->SetVisible(false);
    SetTeethOpacity(1 - m_EditArch, 1.0);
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
        SetDentalArchLockState(v, !m_ArchUnlocked[v]);
        ButtonsFaceCamera();
      }
      m_EditArch = v;
      for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
    }
  } else {
    for (auto& [jaw, actor] : m_ActivateButtons) actor->SetVisibility(false);
  }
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
  if (SproutHatObject* caps = m_molvraData->GetSproutHatObject()) {
    const int key = caps->FindSproutHat(id);
    if (key != -1) {
      ToothObject* cap = caps->GetSproutHatTooth(key);
      if (cap && cap->GetToothActor() && cap->GetToothActor()->GetVisibility()) return cap;
    }
  }
  return tooth;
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

void DentalArchFB::ShowSubWindowTeeth(ArchType shown) {
  vtkRenderer* mid = m_renderWindowManager ? m_renderWindowManager->GetMidRenderer() : nullptr;
  vtkRenderer* low = m_renderWindowManager ? m_renderWindowManager->GetLowRenderer() : nullptr;
  m_MidWinActors->InitTraversal();
  while (vtkActor* a = m_MidWinActors->GetNextActor())
    if (mid) mid->RemoveActor(a);
  m_LowWinActors->InitTraversal();
  while (vtkActor* a = m_LowWinActors->GetNextActor())
    if (low) low->RemoveActor(a);
  m_MidWinActors->RemoveAllItems();
  m_LowWinActors->RemoveAllItems();
  for (auto& [id, stored] : m_SubWinToothActors) {
    const ArchType jaw = GetArchTypeOfTooth(id);
    ToothObject* tooth = ShownTooth(id);
    if (!tooth || tooth->GetIsPullOut() || tooth->GetIsValid()) continue;
    vtkActor* actor = tooth->GetSubWinToothActor();
    if (!actor) continue;
    actor->GetProperty()->SetOpacity(tooth->GetHasSproutHat() ? 0.5 : 1.0);
    actor->SetVisibility(true);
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
  auto* viewpoint =
      m_functionBlockManager
          ? dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL))
          : nullptr;
  if (!renderer || !mouth || !mouth->GetMouthTransform() || !viewpoint) {
    Render();
    return;
  }
  CVector3d y, z;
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

// ---- curve of Spee ----

void DentalArchFB::AdjustDentalArchSpee(ArchType jaw) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  auto& balls = m_ControlBalls[jaw];
  const int n = static_cast<int>(balls.size());
  for (int i = 0; i < n; ++i)
    if (!balls.count(i)) {
      LOG_INFO("control balls are not numbered 0..n-1; the curve of Spee is left");
      return;
    }
  if (n < 8) {
    LOG_INFO("the curve of Spee needs 8 control balls, the arch has ", n);
    return;
  }
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  auto linePoints = vtkSmartPointer<vtkPoints>::New();
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = tooth ? tooth->GetToothFeatureObject() : nullptr;
    if (!feature) continue;
    const std::map<int, CVector3d>& keys = feature->GetKeyPoints();
    CVector3d chosen;
    if (!keys.empty()) {
      if (keys.count(7))
        chosen = keys.at(7);
      else if (keys.count(3))
        chosen = keys.at(3);
      else if (keys.count(1) && keys.count(2))
        chosen = (keys.at(1) + keys.at(2)) * 0.5;
      else
        continue;
    } else if (feature->GetIsToothLongAxisExist()) {
      chosen = feature->GetPoint(0);
    } else {
      continue;
    }
    linePoints->InsertNextPoint(chosen.Data());
  }
  if (linePoints->GetNumberOfPoints() == 0) {
    LOG_INFO("no tooth gives a point for the curve of Spee");
    return;
  }
  vtkSmartPointer<vtkPolyData> line = CCommonMethod::CreateLinePolyData(linePoints, false);
  auto locator = vtkSmartPointer<vtkPointLocator>::New();
  locator->SetDataSet(line);
  locator->BuildLocator();

  const CVector3d p1 = balls[1].position, p4 = balls[4].position, p7 = balls[7].position;
  CVector3d nrm = (p1 - p4).UnitVector().CrossVector((p7 - p4).UnitVector()).UnitVector();
  if (jaw == kLowerArch) nrm = -nrm;
  auto distance = [&](const CVector3d& q) { return CCommonMethod::DistanceOfPointToPlane(q, p4, nrm); };
  for (int i = 0; i < n; ++i) {
    const vtkIdType k = locator->FindClosestPoint(balls[i].position.Data());
    if (k < 0) continue;
    const double d = std::clamp(distance(CVector3d(line->GetPoint(k))), -2.5, 2.5);
    balls[i].position = balls[i].position + nrm * d;
  }
  for (int k = 0; k <= n / 2; ++k) {
    const int j = n - 1 - k;
    const CVector3d a = balls[k].position, b = balls[j].position;
    const double M = distance(a), N = distance(b);
    if (M <= N && M <= 0)
      balls[k].position = a + nrm * (N - M);
    else if (M <= N)
      balls[j].position = b - nrm * (N - M);
    else if (N <= 0)
      balls[j].position = b + nrm * (M - N);
    else
      balls[k].position = a - nrm * (M - N);
    if (k == 3 && ((jaw == kUpperArch && M < 0 && N < 0) || (jaw == kLowerArch && M > 0 && N > 0))) {
      balls[k].position[1] = p4.GetY() - 0.2;
      balls[j].position[1] = p4.GetY() - 0.2;
    }
  }
  std::vector<CVector3d> points;
  for (int i = 0; i < n; ++i) points.push_back(balls[i].position);
  if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw)) arch->SetDentalArchPoints(points);
  CreateDentalArchControlBalls(jaw);
}

void DentalArchFB::SetDentalArchLockState(ArchType jaw, bool lock) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  const ArchType other = 1 - jaw;
  if (lock) {
    if (m_ArchAxis) m_ArchAxis->HideAxis();
    SetControlBallsVisible(kUpperArch, false);
    SetControlBallsVisible(kLowerArch, false);
    m_LockButton->ShowFirstImage();
    m_AlignButton->SetVisible(false);
    SetTeethOpacity(other, 1.0);
    m_SelectBallIndex = -1;
    m_PickedAxisPart = -1;
    m_ArchUnlocked[jaw] = false;
    m_EditArch = -1;
    return;
  }
  SetTeethOpacity(jaw, 1.0);
  SetControlBallsVisible(jaw, true);
  m_LockButton->ShowSecondImage();
  if (m_ArchAxis) {
    m_ArchAxis->UpdateAxisVisibility();
    m_ArchAxis->SetActorsUserTransform(m_ArchTransforms[jaw]);
  }
  m_AlignButton->SetVisible(true);
  m_ArchUnlocked[jaw] = true;
  m_EditArch = jaw;
  m_PickedAxisPart = -1;
  m_SelectBallIndex = -1;
  SetTeethOpacity(other, 0.4);
  SetControlBallsVisible(other, false);
  m_ArchUnlocked[other] = false;
  m_AlignButton->FaceCamera();
}

void DentalArchFB::SetTeethOpacity(ArchType jaw, double opacity) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (tooth && tooth->GetToothActor()) tooth->GetToothActor()->GetProperty()->SetOpacity(opacity);
  }
  if (vtkSmartPointer<vtkActor> gum = m_molvraData->GetGingivaActor(jaw))
    gum->GetProperty()->SetOpacity(opacity < 0.9 ? 0.0 : opacity);
}

void DentalArchFB::UpdateActivateButtonPosition() {
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw) || !m_ActivateButtons.count(jaw)) continue;
    double z = 0;
    if (vtkActor* tube = GetArchActor(jaw)) z = std::min(tube->GetBounds()[4], 0.0);
    CVector3d o;
    GingivaObject* gum = m_molvraData->GetGingivaObject(jaw);
    if (gum && gum->GetBasePlane()) o = CVector3d(gum->GetBasePlane()->GetOrigin());
    m_ActivateButtons[jaw]->SetPosition(0, jaw == kUpperArch ? o.GetY() - 3 : o.GetY() + 3, z - 15);
  }
}

void DentalArchFB::ResponseDentalArchFromAI(bool ok) {
  if (!ok)
    for (ArchType jaw : kJaws)
      if (GetArchExist(jaw))
        if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw)) arch->UpdateDentalArch(false);
  SetDentalArchType(kPersonalDentalArch);
  Render();
  OnArchVisible(m_molvraData->GetVisibleArch());
}

void DentalArchFB::ResetArchTransforms() {
  for (ArchType jaw : kJaws) {
    m_ArchTransforms[jaw]->PostMultiply();
    m_ArchTransforms[jaw]->Identity();
    m_ArchTransforms[jaw]->Update();
  }
}

// ---- teeth with the arch ----

void DentalArchFB::NotifyMovedTeeth() {
  AlignTeethObject* align = Align();
  if (!align || !m_functionBlockManager) return;
  const std::vector<ToothID> moved = align->GetMoveRecord();
  m_functionBlockManager->OnTeethMove(moved);
}

void DentalArchFB::Commit() {
  if (MouthObject* mouth = Mouth()) {
    mouth->PushMovementInfo();
    mouth->SaveEnvironmentStateBeforeClose();
  }
}

void DentalArchFB::TransformGum(ArchType jaw, vtkTransform* transform) {
  GingivaObject* gum = m_molvraData->GetGingivaObject(jaw);
  if (!gum) return;
  vtkSmartPointer<vtkPolyData> mesh = gum->GetGingivaPolyData(false);
  if (!mesh || mesh->GetNumberOfPoints() == 0) return;
  auto filter = vtkSmartPointer<vtkTransformFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(transform);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetPolyDataOutput());
  gum->SetGingivaPolyData(out);
}

void DentalArchFB::MoveTeethWithDentalArch() {
  if (m_DentalArchType != kPersonalDentalArch) return;
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  const int exist = m_molvraData->GetExistArch();
  std::vector<ToothID> moved;
  for (ArchType j : kJaws) {
    if (!m_ArchModified[j] || (exist != j && exist != kBothArch)) continue;
    vtkTransform* t = m_ArchTransforms[j];
    if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(j)) {
      std::vector<CVector3d> points;
      arch->GetDentalArchPoints(points);
      for (CVector3d& p : points) p = Apply(t, p);
      arch->SetDentalArchPoints(points);
      for (auto& [index, ball] : m_ControlBalls[j]) {
        if (index < 0 || index >= static_cast<int>(points.size())) continue;
        ball.position = points[index];
        ball.actor->SetPosition(points[index].Data());
      }
    }
    int present = 0;
    int movedHere = 0;
    for (ToothID id : GetToothIDsOfArch(j)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth) continue;
      if (!tooth->GetIsPullOut()) ++present;
      const bool movable =
          !tooth->GetLockState() && tooth->GetToothType() != 2 && (!tooth->GetIsPullOut() || tooth->GetIsValid());
      if (!movable) continue;
      auto copy = vtkSmartPointer<vtkTransform>::New();
      copy->DeepCopy(t);
      tooth->GetCoordinateSystem()->Concatenate(copy);
      tooth->GetCoordinateSystem()->GetTransform()->Update();
      moved.push_back(id);
      if (!tooth->GetIsPullOut()) ++movedHere;
    }
    // The gum follows only when no present tooth was held back.
    if (movedHere == present) TransformGum(j, t);
    if (AlignTeethObject* align = Align()) align->UpdateMidPlane(j);
    t->Identity();
    t->Update();
  }
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(moved);
}

void DentalArchFB::AlignTeethUsePersonalDentalArch(bool alignNow, bool regenerate) {
  AlignTeethObject* align = Align();
  if (!align) return;
  if (regenerate) {
    std::vector<CVector3d> points[2];
    for (ArchType jaw : kJaws) {
      if (!GetArchExist(jaw)) continue;
      DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
      if (!arch) continue;
      arch->GenerateDentalArch(false);
      arch->GetDentalArchPoints(points[jaw]);
    }
    if (!points[0].empty() && !points[1].empty()) {
      const double d = points[0][0].GetY() - points[1][0].GetY();
      if (d > 0) {
        for (CVector3d& p : points[0]) p[1] -= (d + 1) / 2;
        for (CVector3d& p : points[1]) p[1] += (d + 1) / 2;
      }
    }
    for (ArchType jaw : kJaws)
      if (!points[jaw].empty()) m_molvraData->GetDentalArchObject(jaw)->SetDentalArchPoints(points[jaw]);
    ResetArchTransforms();
  }
  // Spaces an earlier alignment kept open are no targets of this one.
  align->ClearContactValues();
  for (ArchType jaw : kJaws)
    if (GetArchExist(jaw)) align->FitPersonalArchToTeeth(jaw);
  const int exist = m_molvraData->GetExistArch();
  if (alignNow && (exist == kUpperArch || exist == kLowerArch)) {
    align->UpdateMidPlane(exist);
    align->ResetMoveRecord();
    if (align->AlignTeethInThreads(exist, m_AlignReservedGap)) align->CloseGaps(exist);
    if (!align->GetMoveRecord().empty()) NotifyMovedTeeth();
    Commit();
    CreateDentalArchControlBalls(exist);
  } else if (alignNow && exist == kBothArch) {
    align->UpdateMidPlane(0);
    align->UpdateMidPlane(1);
    align->ResetMoveRecord();
    if (!align->HasFixedTooth(1)) {
      align->MatchArchToOppositeJaw(1);
      align->UpdateMidPlane(1);
    }
    if (align->AlignTeethInThreads(kBothArch, m_AlignReservedGap)) {
      for (ArchType jaw : kJaws) {
        if (!align->HasFixedTooth(jaw)) continue;
        align->CalcFixedTeethOffset(jaw, m_ArchTransforms[jaw]);
        align->TransformDentalArch(jaw, m_ArchTransforms[jaw], m_DentalArchType);
      }
      align->CalcArchEndTransforms(m_ArchTransforms[0], m_ArchTransforms[1]);
      for (ArchType jaw : kJaws)
        if (!align->HasFixedTooth(jaw)) align->TransformDentalArch(jaw, m_ArchTransforms[jaw], m_DentalArchType);
      ResetArchTransforms();
      align->SettleBiteAndCloseGaps(kBothArch, true);
    }
    if (!align->GetMoveRecord().empty()) NotifyMovedTeeth();
    align->FitArchToTeeth(0);
    align->FitArchToTeeth(1);
    Commit();
    CreateDentalArchControlBalls(kUpperArch);
    CreateDentalArchControlBalls(kLowerArch);
  } else if (!alignNow) {
    if (exist == kBothArch) {
      CreateDentalArchControlBalls(kUpperArch);
      CreateDentalArchControlBalls(kLowerArch);
    } else if (exist == kUpperArch || exist == kLowerArch) {
      CreateDentalArchControlBalls(exist);
    }
  }
  // The tubes show the arches as they are now.
  for (ArchType jaw : kJaws)
    if (m_ArchActors.count(jaw) && m_DentalArchType == kPersonalDentalArch) UpdateDentalArchActor(jaw);
  UpdateActivateButtonPosition();
  Render();
  OnArchVisible(m_molvraData->GetVisibleArch());
}

void DentalArchFB::AlignTeethUseStandardDentalArch() {
  AlignTeethObject* align = Align();
  if (!align) return;
  const int exist = m_molvraData->GetExistArch();
  if (exist == kBothArch) {
    align->ResetMoveRecord();
    align->AlignTeethInThreads(kBothArch, m_AlignReservedGap);
    align->CalcArchEndTransforms(m_ArchTransforms[0], m_ArchTransforms[1]);
    align->TransformDentalArch(0, m_ArchTransforms[0], m_DentalArchType);
    align->TransformDentalArch(1, m_ArchTransforms[1], m_DentalArchType);
    align->SettleBiteAndCloseGaps(kBothArch, true);
  } else if (exist == kUpperArch || exist == kLowerArch) {
    align->ResetMoveRecord();
    align->AlignTeethInThreads(exist, m_AlignReservedGap);
    align->CloseGaps(exist);
  }
  Commit();
  NotifyMovedTeeth();
}

void DentalArchFB::BallDragRealignment() {
  AlignTeethObject* align = Align();
  if (!align || (m_EditArch != kUpperArch && m_EditArch != kLowerArch)) return;
  if (!m_AnotherJawAutoMatching) {
    align->ResetMoveRecord();
    if (align->AlignTeethInThreads(m_EditArch, m_AlignReservedGap)) align->CloseGaps(m_EditArch);
    m_ArchModified[m_EditArch] = false;
  } else {
    align->ResetMoveRecord();
    align->MatchArchToOppositeJaw(1 - m_EditArch);
    align->AlignTeethInThreads(kBothArch, m_AlignReservedGap);
    align->SettleBiteAndCloseGaps(kBothArch, true);
    UpdateDentalArchControlBalls(kUpperArch);
    UpdateDentalArchControlBalls(kLowerArch);
    m_ArchModified[0] = m_ArchModified[1] = false;
  }
  Commit();
  NotifyMovedTeeth();
  m_SelectBallIndex = -1;
}

void DentalArchFB::HandleDragCommit() {
  MoveTeethWithDentalArch();
  m_PickedAxisPart = -1;
  m_ArchModified[0] = m_ArchModified[1] = false;
  Commit();
}

void DentalArchFB::AlignButtonSequence() {
  AlignTeethObject* align = Align();
  const int exist = m_molvraData->GetExistArch();
  MoveTeethWithDentalArch();
  const bool editing = m_EditArch == kUpperArch || m_EditArch == kLowerArch;
  if (align && editing && exist == kBothArch && m_AnotherJawAutoMatching && m_ArchModified[m_EditArch]) {
    align->ResetMoveRecord();
    align->MatchArchToOppositeJaw(1 - m_EditArch);
    align->AlignTeethInThreads(kBothArch, m_AlignReservedGap);
    align->SettleBiteAndCloseGaps(kBothArch, true);
    NotifyMovedTeeth();
    UpdateDentalArchControlBalls(1 - m_EditArch);
    m_ArchModified[0] = m_ArchModified[1] = false;
  } else if (align && editing && m_ArchModified[m_EditArch]) {
    align->ResetMoveRecord();
    align->AlignArchTeeth(m_EditArch, m_AlignReservedGap);
    NotifyMovedTeeth();
    m_ArchModified[m_EditArch] = false;
  }
  Commit();
  if (m_functionBlockManager) m_functionBlockManager->Render();
}

void DentalArchFB::ProcessArchTransForBeforeAlign() {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    ArchObject* archObject = mouth->GetArchObject(jaw);
    if (!archObject || !archObject->GetArchTransform()) continue;
    auto kept = vtkSmartPointer<vtkTransform>::New();
    kept->DeepCopy(archObject->GetArchTransform());
    m_SavedArchTransforms[jaw] = kept;
    std::vector<ToothID> teeth;
    for (ToothID id : GetToothIDsOfArch(jaw)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth || tooth->GetIsPullOut()) continue;
      auto t = vtkSmartPointer<vtkTransform>::New();
      t->PostMultiply();
      t->SetMatrix(tooth->GetCoordinateSystem()->GetMatrix());
      t->Concatenate(kept);
      tooth->GetCoordinateSystem()->SetMatrix(t->GetMatrix());
      tooth->GetCoordinateSystem()->GetTransform()->Update();
      teeth.push_back(id);
    }
    TransformGum(jaw, kept);
    archObject->GetArchTransform()->Identity();
    archObject->GetArchTransform()->Update();
    if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(teeth);
  }
}

void DentalArchFB::ProcessArchTransForAfterAlign() {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    auto saved = m_SavedArchTransforms.find(jaw);
    if (saved == m_SavedArchTransforms.end()) continue;
    ArchObject* archObject = mouth->GetArchObject(jaw);
    if (!archObject || !archObject->GetArchTransform()) continue;
    auto inverse = vtkSmartPointer<vtkTransform>::New();
    inverse->DeepCopy(saved->second);
    inverse->Inverse();
    inverse->Update();
    std::vector<ToothID> teeth;
    for (ToothID id : GetToothIDsOfArch(jaw)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth || tooth->GetIsPullOut()) continue;
      auto t = vtkSmartPointer<vtkTransform>::New();
      t->PostMultiply();
      t->SetMatrix(tooth->GetCoordinateSystem()->GetMatrix());
      t->Concatenate(inverse);
      tooth->GetCoordinateSystem()->SetMatrix(t->GetMatrix());
      tooth->GetCoordinateSystem()->GetTransform()->Update();
      teeth.push_back(id);
    }
    TransformGum(jaw, inverse);
    archObject->GetArchTransform()->DeepCopy(saved->second);
    archObject->GetArchTransform()->Update();
    if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(teeth);
  }
}

void DentalArchFB::onAIDentalArchLockStatusChange(int group, bool lock) {
  MouthObject* mouth = Mouth();
  if (!mouth || group < 0 || group > 5) return;
  const ArchType jaw = group <= 2 ? kUpperArch : kLowerArch;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    const int fdi = ToothIDToFDI(id);
    const int quadrant = fdi / 10;
    const int digit = fdi % 10;
    const bool back = digit >= 4 && digit <= 8;
    bool in = false;
    switch (group) {
      case 0:
        in = quadrant == 1 && back;
        break;
      case 1:
        in = digit >= 1 && digit <= 3;
        break;
      case 2:
        in = quadrant == 2 && back;
        break;
      case 3:
        in = quadrant == 4 && back;
        break;
      case 4:
        in = digit >= 1 && digit <= 3;
        break;
      case 5:
        in = quadrant == 3 && back;
        break;
    }
    if (!in) continue;
    tooth->SetLockState(lock);
    if (tooth != mouth->GetSelectedTooth()) tooth->UpdateColor();
  }
  Render();
}

void DentalArchFB::ResetPersonalDentalArch() {
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
    if (!arch) continue;
    arch->GenerateDentalArch(false);
    std::vector<CVector3d> points;
    arch->GetDentalArchPoints(points);
    arch->SetDentalArchPoints(points);
  }
}

// ---- control balls ----

void DentalArchFB::CreateDentalArchControlBalls(ArchType jaw) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  if (!GetArchExist(jaw)) return;
  DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
  if (!arch) return;
  std::vector<CVector3d> points;
  arch->GetDentalArchPoints(points);
  ClearControlBalls(jaw);
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    ControlBall ball;
    ball.jaw = jaw;
    ball.position = points[i];
    ball.actor = CCommonMethod::CreateSphere(points[i][0], points[i][1], points[i][2], 1, 0, 1, 1, 1);
    ball.actor->SetUserTransform(m_ArchTransforms[jaw]);
    if (main) main->AddActor(ball.actor);
    m_BallPicker->AddPickList(ball.actor);
    ball.actor->SetVisibility(false);
    m_ControlBalls[jaw][i] = ball;
  }
}

void DentalArchFB::ClearControlBalls(ArchType jaw) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& [index, ball] : m_ControlBalls[jaw]) {
    if (main) main->RemoveActor(ball.actor);
    m_BallPicker->DeletePickList(ball.actor);
  }
  m_ControlBalls[jaw].clear();
}

void DentalArchFB::UpdateDentalArchControlBalls(ArchType jaw) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
  if (!arch) return;
  std::vector<CVector3d> points;
  arch->GetDentalArchPoints(points);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    auto it = m_ControlBalls[jaw].find(i);
    if (it == m_ControlBalls[jaw].end()) continue;
    it->second.position = points[i];
    it->second.actor->SetPosition(points[i].Data());
  }
}

void DentalArchFB::SetControlBallsVisible(ArchType jaw, bool on) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  for (auto& [index, ball] : m_ControlBalls[jaw]) ball.actor->SetVisibility(on);
}

int DentalArchFB::GetSelectBallIndex(vtkActor* actor) const {
  if (!actor) return -1;
  for (const auto& balls : m_ControlBalls)
    for (const auto& [index, ball] : balls)
      if (ball.actor.Get() == actor) return index;
  return -1;
}

// ---- mouse ----

void DentalArchFB::CalMousePointIn3DSpace(const CVector3d& reference, CVector3d& previous, CVector3d& current) {
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer();
  if (!interactor || !mask) return;
  const int* last = interactor->GetLastEventPosition();
  const int* now = interactor->GetEventPosition();
  double out[3];
  DisplayToWorldAtPointDepth(reference.Data(), mask, last[0], last[1], out);
  previous = CVector3d(out);
  DisplayToWorldAtPointDepth(reference.Data(), mask, now[0], now[1], out);
  current = CVector3d(out);
}

CVector3d DentalArchFB::DragReferencePoint() const {
  CVector3d origin;
  MouthObject* mouth = Mouth();
  if (mouth && mouth->GetMouthTransform()) mouth->GetMouthTransform()->GetLocalOrigin(origin);
  return origin;
}

bool DentalArchFB::MousePress(MouseEvent) {
  if (!m_opened || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int* p = interactor->GetEventPosition();
  m_PressPosition[0] = p[0];
  m_PressPosition[1] = p[1];
  if (m_BallPicker->Pick(p[0], p[1], 0, m_renderWindowManager->GetRenderer()) && m_BallPicker->GetActor()) {
    m_SelectBallIndex = GetSelectBallIndex(m_BallPicker->GetActor());
    return true;
  }
  if (m_ArchAxis) {
    vtkSmartPointer<vtkCellPicker> picker = m_ArchAxis->GetAxisPicker();
    if (picker->Pick(p[0], p[1], 0, m_renderWindowManager->GetMaskRenderer()) && picker->GetActor()) {
      m_PickedAxisPart = m_ArchAxis->GetPickedPart(picker->GetActor());
      return true;
    }
  }
  return false;
}

bool DentalArchFB::MousePressMove(MouseEvent button) {
  if (!m_opened) return false;
  const bool editing = (m_EditArch == kUpperArch || m_EditArch == kLowerArch) && m_ArchUnlocked[m_EditArch];
  if (button == MOUSE_LEFT && editing) {
    if (m_SelectBallIndex != -1) {
      TranslateControlBall(m_EditArch);
      Render();
      return true;
    }
    if (m_PickedAxisPart != -1) {
      if (m_PickedAxisPart >= 0 && m_PickedAxisPart <= 5)
        TranslateDentalArchAlongAxis(m_EditArch);
      else if (m_PickedAxisPart >= 6 && m_PickedAxisPart <= 8)
        TranslateDentalArchAlongPlane(m_EditArch);
      else if (m_PickedAxisPart >= 9 && m_PickedAxisPart <= 11)
        RotateDentalArch(m_EditArch);
      Render();
      return true;
    }
    if (m_ArchAxis) m_ArchAxis->UpdateAxisVisibility();
  }
  ButtonsFaceCamera();
  return false;
}

bool DentalArchFB::MouseRelease(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int* p = interactor->GetEventPosition();
  if (m_TeethFollowDentalArch && m_EditArch != -1) {
    if (m_SelectBallIndex != -1) {
      BallDragRealignment();
      return true;
    }
    if (m_PickedAxisPart != -1) {
      HandleDragCommit();
      return true;
    }
  }
  const double dx = p[0] - m_PressPosition[0];
  const double dy = p[1] - m_PressPosition[1];
  if (std::sqrt(dx * dx + dy * dy) >= 5) {
    m_SelectBallIndex = -1;
    m_PickedAxisPart = -1;
    return false;
  }
  if (m_AlignButton->Pick(p[0], p[1])) {
    AlignButtonSequence();
    return true;
  }
  if (m_LockButton->Pick(p[0], p[1])) {
    if (m_LockButton->IsSecondImageShown())
      SetDentalArchLockState(m_EditArch, true);
    else
      SetDentalArchLockState(m_molvraData->GetVisibleArch(), false);
    if (m_functionBlockManager) m_functionBlockManager->Render();
    return true;
  }
  if (m_ActivatePicker->Pick(p[0], p[1], 0, m_renderWindowManager->GetRenderer()) && m_ActivatePicker->GetActor()) {
    vtkActor* hit = m_ActivatePicker->GetActor();
    if (hit == GetActivateButton(kUpperArch)) {
      SetDentalArchLockState(kUpperArch, false);
    } else if (hit == GetActivateButton(kLowerArch)) {
      SetDentalArchLockState(kLowerArch, false);
    } else {
      m_LockButton->ShowFirstImage();
      m_AlignButton->SetVisible(false);
    }
    ButtonsFaceCamera();
    return true;
  }
  m_SelectBallIndex = -1;
  m_PickedAxisPart = -1;
  return false;
}

void DentalArchFB::TranslateControlBall(ArchType jaw) {
  if ((jaw != kUpperArch && jaw != kLowerArch) || m_SelectBallIndex == -1) return;
  auto& balls = m_ControlBalls[jaw];
  auto grabbed = balls.find(m_SelectBallIndex);
  if (grabbed == balls.end()) return;
  vtkTransform* t = m_ArchTransforms[jaw];
  const CVector3d w = Apply(t, CVector3d(grabbed->second.actor->GetPosition()));
  CVector3d previous, current;
  CalMousePointIn3DSpace(w, previous, current);
  const CVector3d delta = current - previous;
  if (!(static_cast<float>(delta.Length()) > 0.0f)) return;
  auto inverse = vtkSmartPointer<vtkTransform>::New();
  inverse->DeepCopy(t);
  inverse->Inverse();
  const CVector3d moved = w + delta;
  const CVector3d local = Apply(inverse, moved);
  grabbed->second.actor->SetPosition(local[0], local[1], local[2]);
  grabbed->second.position = local;
  const int n = static_cast<int>(balls.size());
  const int partner = n - m_SelectBallIndex - 1;
  DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
  if (m_LefRightSymmetrical && partner != m_SelectBallIndex && arch && arch->GetMidPlane() && balls.count(partner)) {
    const CVector3d origin = Apply(t, CVector3d(arch->GetMidPlane()->GetOrigin()));
    double normal[3];
    t->TransformNormal(arch->GetMidPlane()->GetNormal(), normal);
    const CVector3d nrm = CVector3d(normal).UnitVector();
    const double d = CCommonMethod::DistanceOfPointToPlane(moved, origin, nrm);
    const CVector3d mirror = Apply(inverse, moved - nrm * 2 * d);
    balls[partner].actor->SetPosition(mirror[0], mirror[1], mirror[2]);
    balls[partner].position = mirror;
  }
  // Every index 0..n-1 must be a ball; a gap ends the step with the points unchanged.
  std::vector<CVector3d> points;
  for (int i = 0; i < n; ++i) {
    auto it = balls.find(i);
    if (it == balls.end()) {
      LOG_WARNING("control ball ", i, " is missing; the arch is left as it was");
      return;
    }
    points.emplace_back(it->second.actor->GetPosition());
  }
  if (arch) arch->SetDentalArchPoints(points);
  m_ArchModified[jaw] = true;
}

void DentalArchFB::ShareEditWithOtherJaw(ArchType jaw) {
  if (m_AnotherJawAutoMatching) {
    m_ArchTransforms[1 - jaw]->DeepCopy(m_ArchTransforms[jaw]);
    m_ArchTransforms[1 - jaw]->Update();
    m_ArchModified[1 - jaw] = true;
  }
  m_ArchModified[jaw] = true;
}

void DentalArchFB::TranslateDentalArchAlongAxis(ArchType jaw) {
  if ((jaw != kUpperArch && jaw != kLowerArch) || m_DentalArchType != kPersonalDentalArch || !GetArchActor(jaw) ||
      !m_ArchAxis)
    return;
  CVector3d a(1, 0, 0);
  m_ArchAxis->GetAxisVector(m_PickedAxisPart, a);
  const CVector3d c = DragReferencePoint();
  CVector3d previous, current;
  CalMousePointIn3DSpace(c, previous, current);
  const CVector3d p1 = c - a * 55, p2 = c + a * 55;
  double t = 0, closestPrev[3], closestNow[3];
  vtkLine::DistanceToLine(previous.Data(), p1.Data(), p2.Data(), t, closestPrev);
  vtkLine::DistanceToLine(current.Data(), p1.Data(), p2.Data(), t, closestNow);
  const CVector3d delta = CVector3d(closestNow) - CVector3d(closestPrev);
  m_ArchTransforms[jaw]->Translate(delta.Data());
  m_ArchTransforms[jaw]->Update();
  ShareEditWithOtherJaw(jaw);
}

void DentalArchFB::TranslateDentalArchAlongPlane(ArchType jaw) {
  if ((jaw != kUpperArch && jaw != kLowerArch) || m_DentalArchType != kPersonalDentalArch || !GetArchActor(jaw) ||
      !m_ArchAxis)
    return;
  CVector3d n(1, 0, 0);
  m_ArchAxis->GetAxisVector(m_PickedAxisPart, n);
  const CVector3d c = DragReferencePoint();
  CVector3d previous, current;
  CalMousePointIn3DSpace(c, previous, current);
  double a[3], b[3];
  vtkPlane::ProjectPoint(previous.Data(), c.Data(), n.Data(), a);
  vtkPlane::ProjectPoint(current.Data(), c.Data(), n.Data(), b);
  const CVector3d delta = CVector3d(b) - CVector3d(a);
  m_ArchTransforms[jaw]->Translate(delta.Data());
  m_ArchTransforms[jaw]->Update();
  ShareEditWithOtherJaw(jaw);
}

void DentalArchFB::RotateDentalArch(ArchType jaw) {
  if ((jaw != kUpperArch && jaw != kLowerArch) || m_DentalArchType != kPersonalDentalArch || !GetArchActor(jaw) ||
      !m_ArchAxis)
    return;
  CVector3d a(1, 0, 0);
  m_ArchAxis->GetAxisVector(m_PickedAxisPart, a);
  const CVector3d c = DragReferencePoint();
  CVector3d previous, current;
  CalMousePointIn3DSpace(c, previous, current);
  const CVector3d from = previous - c, to = current - c;
  // A zero-length arm gives no direction: no rotation.
  if (from.Length() == 0 || to.Length() == 0) return;
  const float cosine = static_cast<float>(from.UnitVector().Dot(to.UnitVector()));
  float angle = std::acos(std::max(-1.0f, std::min(1.0f, cosine))) * static_cast<float>(180 / 3.14159);
  if (to.CrossVector(from).Dot(a) > 0) angle = -angle;
  // Post-multiplied: to the origin, the turn, back to c.
  vtkTransform* t = m_ArchTransforms[jaw];
  t->Translate((-c).Data());
  t->RotateWXYZ(angle, a.Data());
  t->Translate(c.Data());
  t->Update();
  ShareEditWithOtherJaw(jaw);
}

void DentalArchFB::Scale(bool shrink) {
  const double step = shrink ? -1.0 : 1.0;
  const int visible = m_molvraData->GetVisibleArch();
  AlignTeethObject* align = Align();
  for (ArchType j : kJaws) {
    if (visible != kBothArch && visible != j) continue;
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(j);
    if (!arch || !GetArchExist(j)) continue;
    std::cout << "scale: " << (shrink ? 1 : 0) << std::endl;
    if (m_DentalArchType == kPersonalDentalArch) {
      arch->ScalePersonalArch(step);
      UpdateDentalArchControlBalls(j);
    } else {
      arch->ScaleStandardArch(step);
    }
    m_ArchCurves[j] = arch->GetCurrentArchCurve();
    if (m_ArchActors.count(j)) UpdateDentalArchActor(j);
    if (align) {
      align->ResetMoveRecord();
      align->AlignTeethInThreads(j, m_AlignReservedGap);
      NotifyMovedTeeth();
    }
  }
  Commit();
  Render();
}
