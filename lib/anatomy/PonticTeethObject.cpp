#include "anatomy/PonticTeethObject.h"

void PonticTeethObject::LoadStandardTeethFeatures() {}
void PonticTeethObject::Clear() {}
