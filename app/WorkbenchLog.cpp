#include "WorkbenchLog.h"

Q_LOGGING_CATEGORY(lcPlaceholder, "molvra.placeholder")
