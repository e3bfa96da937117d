#pragma once

// The workbench window over a new case, with the local case server's demo
// services (tooth detection) and the logged-in user's separation right.
#include <QString>

#include <string>

#include "core/FunctionBlockType.h"
#include "korvel/CVector3d.h"
#include "net/tests/CaseServerFixture.h"
#include "tests/workbench_fixture.h"

class StateViewManager;

// Turns the camera onto a point given in the upper scan's own frame, from its
// front and below, as a user looks at the incisors; the point's display
// position comes back in x and y.
void AimAtUpperScanPoint(const CVector3d& point, int& x, int& y);

class WizardFixture : public CaseServerSuite<WorkbenchFixture> {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The user (id 7) with these permissions, on a case with this designer and
  // status.
  static void SetSession(const QStringList& permissions, int designer, int status);
  // A new case folder holding only the jaw scans: the demo store's case 2001
  // (200,000 triangles a jaw) or small generated jaws (fused ones of 3,000
  // triangles, one piece each as a scan is).
  std::string DemoScansCase(const std::string& id);
  std::string SmallScansCase(const std::string& id, bool upper, bool lower);
  // Scans whose crowns are fused into the gum, already in the mouth frame,
  // so that they segment.
  std::string FusedScansCase(const std::string& id, bool upper, bool lower, int triangles);
  void Enter(const std::string& folder);

  // The orientation step's one-click fitting on the upper central incisor's
  // tip, given in the upper scan's own frame.
  void ClickUpperIncisor(const CVector3d& tip);

  void Next();
  void Prev();
  static int View();
  static int Step();
  static bool IsOpen(FunctionBlockType type);
  static StateViewManager* Views();

  std::string m_root;
};
