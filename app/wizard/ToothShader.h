#pragma once

#include <memory>

#include "WorkbenchLog.h"

class RenderWindowManager;
class MolvraData;

// Shading of the tooth actors of the main and the side view.
// Placeholder: logs its calls; the texture, light and shader work comes
// with the wizard subsystem.
class ToothShader {
 public:
  ToothShader(std::shared_ptr<RenderWindowManager> renderWindowManager, std::shared_ptr<MolvraData> data)
      : renderWindowManager_(std::move(renderWindowManager)), data_(std::move(data)) {}
  void ApplyToMainWindow() { qCInfo(lcPlaceholder, "ToothShader::ApplyToMainWindow does nothing yet"); }
  void ApplyToSubWindow() { qCInfo(lcPlaceholder, "ToothShader::ApplyToSubWindow does nothing yet"); }

 private:
  std::shared_ptr<RenderWindowManager> renderWindowManager_;
  std::shared_ptr<MolvraData> data_;
};

// Gum texture of the gum actors. Placeholder like ToothShader.
class GingivaShader {
 public:
  GingivaShader(std::shared_ptr<RenderWindowManager> renderWindowManager, std::shared_ptr<MolvraData> data)
      : renderWindowManager_(std::move(renderWindowManager)), data_(std::move(data)) {}
  void ApplyTextureShader() { qCInfo(lcPlaceholder, "GingivaShader::ApplyTextureShader does nothing yet"); }

 private:
  std::shared_ptr<RenderWindowManager> renderWindowManager_;
  std::shared_ptr<MolvraData> data_;
};
