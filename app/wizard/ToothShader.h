#pragma once

class RenderWindowManager;
class MolvraData;

// The design stage's look on the tooth actors of the main view and of the
// side view (ids 1 to 32; missing ones are skipped). Made on the stack and
// used once; the actors keep what it sets.
class ToothShader {
 public:
  ToothShader(RenderWindowManager* renderWindowManager, MolvraData* data)
      : m_renderWindowManager(renderWindowManager), m_data(data) {}
  void ApplyToMainWindow();
  void ApplyToSubWindow();

 private:
  void Apply(bool subWindow);

  RenderWindowManager* m_renderWindowManager;
  MolvraData* m_data;
};
