/*
 * Gives the tooth actors of the main or the side view one environment texture; both public calls
 * run the same loop and differ only in the actor getter.
 */
#include "wizard/ToothShader.h"

#include <QLoggingCategory>
#include <vtkActor.h>

#include "core/MolvraData.h"
#include "wizard/ActorShading.h"

namespace {
Q_LOGGING_CATEGORY(lcShading, "molvra.wizard.shading")
}

void ToothShader::ApplyToMainWindow() { Apply(false); }
void ToothShader::ApplyToSubWindow() { Apply(true); }

void ToothShader::Apply(bool subWindow) {
  // Data supplies both the texture's base path and the actors, so nothing can be done without it.
  if (!m_data) return;
  const std::string texture = EnvironmentTexturePath(m_data->GetExePath(false));
  int shaded = 0;
  for (ToothID id = 1; id <= 32; ++id) {
    vtkSmartPointer<vtkActor> actor = subWindow ? m_data->GetSubWinToothActor(id) : m_data->GetToothActor(id);
    if (actor) shaded += ShadeActor(actor, texture, true);
  }
  qCInfo(lcShading, "%s: %d tooth actors shaded",
         subWindow ? "ToothShader::ApplyToSubWindow" : "ToothShader::ApplyToMainWindow", shaded);
}
