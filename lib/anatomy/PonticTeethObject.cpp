#include "anatomy/PonticTeethObject.h"

void PonticTeethObject::LoadStandardTeethFeatures() {}
void PonticTeethObject::Clear() {}

ToothObject* PonticTeethObject::GetPonticTooth(ToothID) const { return nullptr; }
