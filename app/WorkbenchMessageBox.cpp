/*
 * Shows modal notices and picks the English or Chinese text for them. An installed runner answers
 * in place of the real box.
 */
#include "WorkbenchMessageBox.h"

#include "IniSetting.h"
#include "widgets/MessageBoxFramelessWidget.h"

namespace {
// The function-local static exists from its first use, so the runner can be set at any time.
WorkbenchMessageRunner& Runner() {
  static WorkbenchMessageRunner runner;
  return runner;
}
}  // namespace

void SetWorkbenchMessageRunner(WorkbenchMessageRunner runner) { Runner() = std::move(runner); }

int ShowWorkbenchMessage(const QString& title, const QString& content, bool withCancel) {
  // An empty std::function tests false and falls through to the real box.
  if (Runner()) return Runner()(title, content, withCancel);
  MessageBoxFramelessWidget box;
  box.setFixedSize(420, 220);
  box.SetTitle(title);
  box.SetContent(content);
  box.SetTitleBold(true);
  box.SetCancelButtonVisible(withCancel);
  return box.exec();
}

bool WorkbenchIsEnglish() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

QString WorkbenchText(const char* english, const char* chinese) {
  return QString::fromUtf8(WorkbenchIsEnglish() ? english : chinese);
}
