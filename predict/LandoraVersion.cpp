#include "predict/LandoraExport.h"

// The predictor class lives in the other source files of this folder; this
// unit only keeps the target non-empty.
extern "C" LANDORA_API int LandoraInterfaceVersion() { return 1; }
