#pragma once

// The preparation steps' side panels as the wizard's panel host builds
// them, over the real repair, segmentation, relabelling and root blocks of
// one block manager, in a window of 1000 x 700; a trimming scene (render
// window, case model) of its own.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <memory>

#include "lib/prepare/tests/RepairTestFixture.h"
#include "tests/PanelHostTestContext.h"
#include "wizard/WizardPanelHost.h"

class SetTeethIDAndTypeFB;
class SplitTeethFB;
class VirtualRootFB;

class PrepPanelFixture : public ::testing::Test, public molvra::test::RepairScene {
 protected:
  PrepPanelFixture();
  void SetUp() override { Build(1); }
  void TearDown() override;

  // The window and its panels built anew with this language value
  // (-1 unset, 0 Chinese, 1 English).
  void Build(int language);
  bool English() const { return m_language != -1 && m_language != 0; }

  // The panel shown and drawn over a light background, saved as
  // build/test-output/prep_<name>_<en|zh>.png.
  QImage Shoot(QWidget* panel, const QString& name) const;

  WizardPanelHost& Host() { return *m_host; }

  SplitTeethFB* m_seeds = nullptr;
  SetTeethIDAndTypeFB* m_relabel = nullptr;
  VirtualRootFB* m_roots = nullptr;
  int m_language = 1;
  int m_languageBefore = -1;
  std::unique_ptr<PanelHostTestContext> m_test;
  std::unique_ptr<WizardPanelHost> m_host;
};

// The widget's first descendant of that class and object name.
template <typename T>
T* Child(QWidget* panel, const QString& name) {
  T* child = panel->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name.toStdString();
  return child;
}
