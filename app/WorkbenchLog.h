#pragma once

#include <QLoggingCategory>

// The workbench's placeholders: panels, windows and services whose work comes
// with a later subsystem log here what they were asked, and do nothing yet.
Q_DECLARE_LOGGING_CATEGORY(lcPlaceholder)
