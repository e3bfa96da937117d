#pragma once

#include <QString>

#include <functional>

// The workbench's modal notices: a 420 x 220 MessageBoxFramelessWidget with a
// bold title, one button, or two when `withCancel`. Returns 1 when the user
// confirmed, 0 otherwise.
int ShowWorkbenchMessage(const QString& title, const QString& content, bool withCancel);

// Tests answer the boxes instead of the user; an empty function restores the
// real box.
using WorkbenchMessageRunner = std::function<int(const QString& title, const QString& content, bool withCancel)>;
void SetWorkbenchMessageRunner(WorkbenchMessageRunner runner);

// True when the interface language is English (the language setting is
// neither unset nor Chinese).
bool WorkbenchIsEnglish();
// The English or the Chinese text (UTF-8 literals), by that rule.
QString WorkbenchText(const char* english, const char* chinese);
