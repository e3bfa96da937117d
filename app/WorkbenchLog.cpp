/*
 * Defines the logging category whose messages can be filtered as molvra.workbench.
 */
#include "WorkbenchLog.h"

Q_LOGGING_CATEGORY(lcWorkbench, "molvra.workbench")
