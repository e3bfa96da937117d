#pragma once

class RenderWindowManager;
class MolvraData;

// The design stage's look on the gum actor of each jaw (a jaw without one is
// skipped). Made on the stack and used once, like ToothShader.
class GingivaShader {
 public:
  GingivaShader(RenderWindowManager* renderWindowManager, MolvraData* data)
      : m_renderWindowManager(renderWindowManager), m_data(data) {}
  void ApplyTextureShader();

 private:
  RenderWindowManager* m_renderWindowManager;
  MolvraData* m_data;
};
