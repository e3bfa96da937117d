#pragma once

#include <QLoggingCategory>

// The workbench's own log lines: what its panels and windows were asked to do
// and what they refused.
Q_DECLARE_LOGGING_CATEGORY(lcWorkbench)
