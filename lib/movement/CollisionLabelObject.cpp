/*
 * Places and shows the contact labels between neighbouring teeth of one jaw. The data, renderer
 * and collision map are set first, then the two create methods build hidden actors for each slot.
 * CalcLabelPositions stores one point per tooth pair, and ShowLabels reads those points with the
 * collision map to turn, place and colour the actors. It shows stored positions only, so they must
 * be calculated again after teeth have moved.
 */
#include "movement/CollisionLabelObject.h"

#include <cmath>
#include <cstdio>

#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "anatomy/GingivaObject.h"
#include "movement/CollisionObject.h"

CollisionLabelObject::CollisionLabelObject() = default;

// The mouth is fetched once here, so a data object that gets another mouth has to be set again.
void CollisionLabelObject::SetData(MolvraData* data) {
  m_data = data;
  m_mouth = data ? data->GetMouthObject() : nullptr;
}

// Only the pointer is kept and it is read on each ShowLabels; the map must outlive its use here.
void CollisionLabelObject::SetCollisionMap(ArchType arch, CollisionMap* map) {
  if (IsJaw(arch)) m_collisionMaps[arch] = map;
}

void CollisionLabelObject::CreateLeaderLines() {
  for (auto& jaw : m_leaderLines) {
    for (auto& line : jaw) {
      vtkNew<vtkLineSource> source;
      source->SetPoint1(0, 0, 0);
      // Each line is the same 10 long piece of the z axis; ShowLabels turns and moves it through
      // its user transform.
      source->SetPoint2(0, 0, 10);
      vtkNew<vtkPolyDataMapper> mapper;
      mapper->SetInputConnection(source->GetOutputPort());
      line = vtkSmartPointer<vtkActor>::New();
      line->SetMapper(mapper);
      line->GetProperty()->SetColor(1, 0, 0);
      line->GetProperty()->SetLineWidth(2);
      line->VisibilityOff();
      // Without a renderer the actor is made but not added, so SetRenderer comes first.
      if (m_renderer) m_renderer->AddActor(line);
    }
  }
}

void CollisionLabelObject::CreateValueTexts() {
  for (int jaw = 0; jaw < 2; ++jaw) {
    for (int k = 0; k < kSlots; ++k) {
      m_valueTexts[jaw][k] = vtkSmartPointer<vtkVectorText>::New();
      m_valueTexts[jaw][k]->SetText("0.00");
      vtkNew<vtkPolyDataMapper> mapper;
      mapper->SetInputConnection(m_valueTexts[jaw][k]->GetOutputPort());
      vtkSmartPointer<vtkFollower>& actor = m_valueActors[jaw][k];
      actor = vtkSmartPointer<vtkFollower>::New();
      actor->SetMapper(mapper);
      actor->SetScale(1.5);
      actor->VisibilityOff();
      if (m_renderer) {
        // A follower turns to the camera it is given, here the one active at creation.
        actor->SetCamera(m_renderer->GetActiveCamera());
        m_renderer->AddActor(actor);
      }
    }
  }
}

namespace {

// The tooth frame's origin where the tooth is shown.
CVector3d ShownOrigin(ToothObject* tooth) {
  const CVector3d origin = tooth->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN);
  double p[3] = {origin[0], origin[1], origin[2]};
  if (vtkLinearTransform* t = tooth->GetToothActor()->GetUserTransform()) t->TransformPoint(p, p);
  return CVector3d(p[0], p[1], p[2]);
}

}  // namespace

void CollisionLabelObject::CalcLabelPositions(ArchType arch) {
  if (!IsJaw(arch)) return;
  std::map<ToothID, CVector3d>& positions = m_labelPositions[arch];
  positions.clear();
  if (!m_mouth) return;
  // Where the gum meets the next tooth on the labial side; between the two
  // origins where the gum has no point (or there is no gum yet).
  GingivaObject* gum = m_data ? m_data->GetGingivaObject(arch) : nullptr;
  const std::map<int, CVector3d> gumPoints = gum ? gum->GetLabialPointsConnectNextTooth() : std::map<int, CVector3d>();
  const std::vector<ToothID>& ids = GetToothIDsOfArch(arch);
  // The last tooth has no next one. Writing i + 1 < size() also holds for an empty list, where
  // size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    ToothObject* tooth = CollisionObject::StandInOf(m_data, ids[i]);
    if (!tooth || tooth->GetIsPullOut()) continue;
    ToothObject* next = m_mouth->GetNextTooth(ids[i], true);
    next = next ? CollisionObject::NeighbourStandIn(m_data, next, ids[i] + 1, next->GetToothID()) : nullptr;
    if (!next) continue;
    const auto point = gumPoints.find(ids[i]);
    positions[ids[i]] = point != gumPoints.end() ? point->second : (ShownOrigin(tooth) + ShownOrigin(next)) * 0.5;
  }
}

// Middle between the mesh centres of the first and last teeth present in the jaw. A single tooth
// fills both ends and gives its own centre; without teeth the result is zero.
void CollisionLabelObject::GetArchCenter(CVector3d& center, ArchType arch) {
  center = CVector3d();
  if (!IsJaw(arch) || !m_mouth) return;
  ToothObject* ends[2] = {nullptr, nullptr};
  for (ToothID id : GetToothIDsOfArch(arch)) {
    if (ToothObject* tooth = m_mouth->GetToothObject(id)) {
      if (!ends[0]) ends[0] = tooth;
      ends[1] = tooth;
    }
  }
  if (!ends[0]) return;
  for (ToothObject* tooth : ends) {
    double c[3] = {0, 0, 0};
    if (vtkPolyData* mesh = tooth->GetToothPolyData()) mesh->GetCenter(c);
    tooth->GetCoordinateSystem()->GetTransform()->TransformPoint(c, c);
    center = center + CVector3d(c[0], c[1], c[2]) * 0.5;
  }
}

void CollisionLabelObject::ShowLabels(ArchType arch) {
  if (!IsJaw(arch)) return;
  // Both jaws are hidden first, so at most one jaw shows labels and slots left from an earlier
  // call do not stay visible.
  SetLabelsVisible(kUpperArch, false);
  SetLabelsVisible(kLowerArch, false);
  if (!m_leaderLines[arch][0] || !m_valueActors[arch][0]) return;
  CVector3d center;
  GetArchCenter(center, arch);
  ArchObject* jaw = m_mouth ? m_mouth->GetArchObject(arch) : nullptr;
  vtkTransform* jawTransform = jaw ? jaw->GetArchTransform().Get() : nullptr;
  int slot = 0;
  for (const auto& [id, position] : m_labelPositions[arch]) {
    if (slot >= kSlots) break;
    CVector3d d = position - center;
    if (d.Length() > 0.0) d = d * (1.0 / d.Length());
    const CVector3d up(0, 0, 1);
    // Axis and angle that turn the line from +z to d: for d = (1,0,0) the axis is (0,1,0) and the
    // angle about 90 degrees. For d along +z the axis has no length and no turn is needed.
    const CVector3d axis = up.CrossVector(d);
    const double angle = std::acos(std::max(-1.0, std::min(1.0, up.Dot(d)))) * 180.0 / 3.14159;
    vtkNew<vtkTransform> place;
    // Later steps apply after earlier ones, so the line turns about its start and only then moves
    // to the label position.
    place->PostMultiply();
    if (axis.Length() > 0.0) place->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
    place->Translate(position[0], position[1], position[2]);
    if (!m_collisionMaps[arch]) break;
    auto entry = m_collisionMaps[arch]->find(id);
    // Only a pair flagged 1 gets a number; the others show just the line but still take a slot.
    if (entry != m_collisionMaps[arch]->end() && entry->second.first == 1) {
      const double value = entry->second.second;
      char text[32];
      std::snprintf(text, sizeof(text), "%.1lf", std::fabs(value));
      m_valueTexts[arch][slot]->SetText(text);
      m_valueTexts[arch][slot]->Update();
      double tip[3] = {0, 0, 10};
      // Taken before the jaw transform joins place, because the text gets that transform as its
      // own user transform and would otherwise be moved by it twice.
      place->TransformPoint(tip, tip);
      vtkFollower* actor = m_valueActors[arch][slot];
      const int quadrant = GetToothQuadrant(id);
      if (quadrant == 1 || quadrant == 4) {
        double b[6];
        actor->GetBounds(b);
        // In these quadrants the text is shifted left by its width, so it ends at the tip: a tip
        // at x = 20 and a width of 3 start it at 17.
        tip[0] -= b[1] - b[0];
      }
      actor->SetPosition(tip);
      // The text drops the sign, so the colour carries it: -0.24 reads 0.2 in red, while -0.004
      // reads 0.0 in blue.
      if (value < -0.005)
        actor->GetProperty()->SetColor(1, 0, 0);
      else
        actor->GetProperty()->SetColor(0, 0, 1);
      actor->VisibilityOn();
    }
    if (jawTransform) place->Concatenate(jawTransform);
    place->Update();
    m_leaderLines[arch][slot]->SetUserTransform(place);
    m_leaderLines[arch][slot]->VisibilityOn();
    m_valueActors[arch][slot]->SetUserTransform(jawTransform);
    ++slot;
  }
}

void CollisionLabelObject::SetLabelsVisible(ArchType arch, bool visible) {
  if (!IsJaw(arch)) return;
  for (int k = 0; k < kSlots; ++k) {
    if (m_leaderLines[arch][k]) m_leaderLines[arch][k]->SetVisibility(visible);
    if (m_valueActors[arch][k]) m_valueActors[arch][k]->SetVisibility(visible);
  }
}

// Takes the actors out of the renderer only; they stay held in the slots.
void CollisionLabelObject::RemoveLabels(ArchType arch) {
  if (!IsJaw(arch)) return;
  for (int k = 0; k < kSlots; ++k) {
    if (m_renderer && m_leaderLines[arch][k]) m_renderer->RemoveActor(m_leaderLines[arch][k]);
    if (m_renderer && m_valueActors[arch][k]) m_renderer->RemoveActor(m_valueActors[arch][k]);
  }
}
