#include "tessmend/TessmendExport.h"

// The library's exported repair interface lives in the other source files of
// this folder; this unit only keeps the target non-empty.
extern "C" TESSMEND_API int TessmendInterfaceVersion() { return 1; }
