/*
 * Shows, lists, hides and deletes eruption caps by passing the calls on to the SproutHatObject of
 * the current case. That object is looked up anew on each call, and without it the cap work is
 * skipped. Showing, deleting and changing visibility end with a render, while OnTeethMove does not
 * render.
 */
#include "anatomy/AddSproutHatFB.h"

#include <vtkActor.h>
#include <vtkRenderer.h>

#include "anatomy/SproutHatObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"

AddSproutHatFB::AddSproutHatFB() { m_type = FB_ADD_SPROUT_HAT; }

AddSproutHatFB::~AddSproutHatFB() = default;

void AddSproutHatFB::OnFBOpen() {}

void AddSproutHatFB::OnFBClose() {}

void AddSproutHatFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr) caps->OnTeethMove(teeth);
}

void AddSproutHatFB::ShowSproutWhenLoadData() {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (!caps || !m_renderWindowManager) {
    LOG_WARNING("no case or no view to show eruption caps in");
    return;
  }
  // The renderer has to be set first, because the jaw objects add their actors only once they hold
  // one.
  caps->SetRenderer(m_renderWindowManager->GetRenderer());
  caps->AddAllActorsToRenderer();
  LOG_INFO("eruption caps shown: ", caps->GetSproutHatCount(kUpperArch), " upper, ",
           caps->GetSproutHatCount(kLowerArch), " lower");
  m_renderWindowManager->Render();
}

void AddSproutHatFB::GetSproutHatVector(std::vector<int>& fdis) const {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (!caps) return;
  for (ToothID key = 1; key <= 32; ++key)
    if (caps->GetSproutHatTooth(key)) fdis.push_back(ToothIDToFDI(key));
}

void AddSproutHatFB::DeleteSproutHat(int fdi) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  const ToothID key = FDIToToothID(fdi);
  // A key below 1 means that the FDI number names no tooth.
  if (!caps || key < 1) return;
  if (ToothObject* cap = caps->GetSproutHatTooth(key)) {
    // The actor is taken out while the cap still exists; after DeleteSproutHat the cap pointer
    // must not be used.
    if (m_renderWindowManager && m_renderWindowManager->GetRenderer())
      m_renderWindowManager->GetRenderer()->RemoveActor(cap->GetToothActor());
    caps->DeleteSproutHat(key);
  }
  if (m_renderWindowManager) m_renderWindowManager->Render();
}

void AddSproutHatFB::SetSproutHatVisible(bool visible) {
  m_isSproutHatVisible = visible;
  if (SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr)
    caps->SetSproutHatVisible(kBothArch, visible);
  if (m_renderWindowManager) m_renderWindowManager->Render();
}
