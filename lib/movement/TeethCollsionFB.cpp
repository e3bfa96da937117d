/*
 * Shows collision values for a single visible jaw and keeps them in step with the case events. The
 * collision object computes the values, and the label object places and draws them from the map it
 * is handed. Events from the manager arrive in the On... methods, which update the first object
 * where needed and then go through RefreshLabels. While the block is closed, the move, visibility
 * and pull-out events are ignored.
 */
#include "movement/TeethCollsionFB.h"

#include <iostream>

#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "movement/CollisionLabelObject.h"
#include "movement/CollisionObject.h"

TeethCollsionFB::TeethCollsionFB()
    : m_collisionObject(std::make_unique<CollisionObject>()), m_labels(std::make_unique<CollisionLabelObject>()) {
  m_type = FB_TEETH_COLLISION;
}

TeethCollsionFB::~TeethCollsionFB() = default;

void TeethCollsionFB::RefreshLabels(ArchType arch) {
  m_labels->CalcLabelPositions(arch);
  m_labels->SetCollisionMap(arch, m_collisionObject->GetCollisionMap(arch));
  m_labels->ShowLabels(arch);
}

void TeethCollsionFB::OnArchVisible(const ArchType& arch) {
  if (!m_opened) return;
  if (arch == kUpperArch || arch == kLowerArch) {
    RefreshLabels(arch);
  } else {
    // With both jaws shown the values are dropped; they are made again for a single jaw.
    m_collisionObject->Clear();
    m_labels->SetCollisionMap(kUpperArch, nullptr);
    m_labels->SetCollisionMap(kLowerArch, nullptr);
    m_labels->SetLabelsVisible(kUpperArch, false);
    m_labels->SetLabelsVisible(kLowerArch, false);
  }
  if (m_renderWindowManager) Render();
}

void TeethCollsionFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (!m_opened || !m_molvraData) return;
  const ArchType visible = m_molvraData->GetVisibleArch();
  // With both jaws or none shown there are no labels to refresh, so the move is not computed.
  if (visible != kUpperArch && visible != kLowerArch) return;
  m_collisionObject->UpdateTeethCollision(teeth);
  RefreshLabels(visible);
}

void TeethCollsionFB::OnPullOutTooth(const ToothID& id) {
  // A pull-out counts only when the jaw of that tooth is the single one shown.
  if (!m_opened || !m_molvraData || m_molvraData->GetVisibleArch() != GetArchTypeOfTooth(id)) return;
  m_collisionObject->OnPullOutTooth(id);
  RefreshLabels(GetArchTypeOfTooth(id));
}

void TeethCollsionFB::OnUnPullOutTooth(const ToothID& id) {
  if (!m_opened || !m_molvraData || m_molvraData->GetVisibleArch() != GetArchTypeOfTooth(id)) return;
  m_collisionObject->OnUnPullOutTooth(id);
  RefreshLabels(GetArchTypeOfTooth(id));
}

void TeethCollsionFB::OnFBOpen() {
  // The labels get their data and renderer before their lines and texts are created, and Init
  // comes before OnArchVisible, which reads the collision map.
  m_labels->SetData(m_molvraData);
  m_labels->SetRenderer(m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr);
  m_labels->CreateLeaderLines();
  m_labels->CreateValueTexts();
  m_collisionObject->Init(m_molvraData);
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch;
  std::cout << "TeethCollsionFB  curArch: " << visible << std::endl;
  // OnArchVisible returns at once unless m_opened is set, so the first labels depend on that flag
  // being set before this method runs.
  if (visible == kUpperArch || visible == kLowerArch) OnArchVisible(visible);
}

void TeethCollsionFB::OnFBClose() {
  // After the values are cleared the labels must also let go of the maps they were given.
  m_collisionObject->Clear();
  m_labels->SetCollisionMap(kUpperArch, nullptr);
  m_labels->SetCollisionMap(kLowerArch, nullptr);
  m_labels->SetLabelsVisible(kUpperArch, false);
  m_labels->SetLabelsVisible(kLowerArch, false);
  m_labels->RemoveLabels(kUpperArch);
  m_labels->RemoveLabels(kLowerArch);
  if (m_renderWindowManager) Render();
}
