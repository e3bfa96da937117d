#include "FileConstants.h"
#include "SharedHelpers.h"

// Kept in its own unit: linking it creates the data folder at load time.
const QString kDataFolderPath = GetDataFolderPath();
