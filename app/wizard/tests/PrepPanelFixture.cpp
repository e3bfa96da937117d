/*
 * Gives panel tests a block manager with seed, relabelling and root blocks, and a panel host built
 * on it in a chosen language. Build can run repeatedly; each time it drops the former host, so
 * panel pointers taken earlier are no longer valid. The language found at construction is put back
 * in TearDown, since the tests overwrite the stored setting.
 */
#include "wizard/tests/PrepPanelFixture.h"

#include <QApplication>
#include <QTest>

#include "IniSetting.h"
#include "anatomy/VirtualRootFB.h"
#include "prepare/SetTeethIDAndTypeFB.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/TestOutput.h"

PrepPanelFixture::PrepPanelFixture() : m_languageBefore(IniSetting::GetLanguage()) {
  m_seeds = new SplitTeethFB;
  m_relabel = new SetTeethIDAndTypeFB;
  m_roots = new VirtualRootFB;
  manager.RegisterGenerator(m_seeds);
  manager.RegisterGenerator(m_relabel);
  manager.RegisterGenerator(m_roots);
  // The blocks registered after the scene's get the scene too.
  manager.SetRenderWindowManager(&renderWindowManager);
  manager.SetMolvraData(&data);
}

void PrepPanelFixture::TearDown() {
  // The host was built from the test context, so it goes first, here and in Build.
  m_host.reset();
  m_test.reset();
  // The setting file holds only 0 and 1; anything else read as unset.
  if (m_languageBefore == 0 || m_languageBefore == 1) IniSetting::SetLanguage(m_languageBefore);
}

void PrepPanelFixture::Build(int language) {
  m_host.reset();
  m_test.reset();
  m_language = language;
  // Written before the host creates its panels, which pick their texts by this setting.
  IniSetting::SetLanguage(language);
  m_test = std::make_unique<PanelHostTestContext>();
  m_test->context.blocks = &manager;
  m_host = std::make_unique<WizardPanelHost>(m_test->context);
  m_host->CreateViewpointPanels();
  m_host->CreatePanels();
  m_host->InitViewpointConnections();
  m_host->InitPanels();
  m_test->window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_test->window));
}

QImage PrepPanelFixture::Shoot(QWidget* panel, const QString& name) const {
  panel->show();
  // Lets pending layout and style changes take effect before the panel's size is read for the
  // image.
  QApplication::processEvents();
  QImage image(panel->size(), QImage::Format_ARGB32);
  image.fill(QColor(222, 228, 233));
  // Without the window background: the panel's own corners show, as over
  // the 3-D view.
  panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const QString file =
      QString::fromStdString(molvra::test::OutputDir()) + QString("/prep_%1_%2.png").arg(name, English() ? "en" : "zh");
  EXPECT_TRUE(image.save(file)) << file.toStdString();
  return image;
}
