/*
 * Keeps the interface language and one shared QTranslator in step, writing the choice to the
 * settings before the translator is loaded and installed again.
 */
#include "LangaugeManager.h"

#include <QCoreApplication>
#include <QTranslator>

#include "IniSetting.h"

LangaugeManager& LangaugeManager::GetInstance() {
  static LangaugeManager instance;
  return instance;
}

LangaugeManager::LangaugeManager() : translator_(new QTranslator) {}

LangaugeManager::~LangaugeManager() { delete translator_; }

int LangaugeManager::GetLanguage() const { return language_; }

bool LangaugeManager::SetLanguage(int language) {
  // Runs before the comparison, so the file gets the value even when it equals the held one.
  IniSetting::SetLanguage(language);
  if (language == language_) return false;
  if (!translator_) translator_ = new QTranslator;
  language_ = language;

  QString file;
  if (language == 0) {
    file = ":/Translations/Translations/Molvra_CN.qm";
  } else if (language == 1) {
    file = ":/Translations/Translations/Molvra_EN.qm";
  } else {
    return true;
  }
  // One translator object serves both files, so it leaves the application before load replaces its
  // contents.
  QCoreApplication::removeTranslator(translator_);
  if (!translator_->load(file)) return false;
  return QCoreApplication::installTranslator(translator_);
}
