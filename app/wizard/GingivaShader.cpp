/*
 * Applies the environment texture to the gum actors of the case's jaws and logs how many were
 * shaded; without case data it does nothing.
 */
#include "wizard/GingivaShader.h"

#include <QLoggingCategory>
#include <vtkActor.h>

#include "core/MolvraData.h"
#include "wizard/ActorShading.h"

namespace {
Q_LOGGING_CATEGORY(lcShading, "molvra.wizard.shading")
}

void GingivaShader::ApplyTextureShader() {
  if (!m_data) return;
  const std::string texture = EnvironmentTexturePath(m_data->GetExePath(false));
  int shaded = 0;
  // Every jaw object has a gum actor; only the case's jaws are shaded.
  const int exist = m_data->GetExistArch();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    // With kBothArch neither jaw is skipped; otherwise only the matching one passes.
    if (exist != kBothArch && exist != arch) continue;
    if (vtkSmartPointer<vtkActor> actor = m_data->GetGingivaActor(arch)) shaded += ShadeActor(actor, texture, false);
  }
  qCInfo(lcShading, "GingivaShader::ApplyTextureShader: %d gum actors shaded", shaded);
}
