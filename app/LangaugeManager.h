#pragma once

#include <QObject>

class QTranslator;

// Holder of the interface language and of the one translator the program
// installs. Most texts pick English or Chinese literals themselves; the
// translator covers the few that go through Qt's translation call.
class LangaugeManager : public QObject {
  Q_OBJECT

 public:
  static LangaugeManager& GetInstance();

  // The language whose translator was last installed (not re-read from file).
  int GetLanguage() const;

  // Writes the language to Language.ini, then swaps the translator: 0 loads
  // the Chinese file, 1 the English one. False when the language is the held
  // one or the file cannot be loaded or installed; true for other values.
  bool SetLanguage(int language);

  LangaugeManager(const LangaugeManager&) = delete;
  LangaugeManager& operator=(const LangaugeManager&) = delete;

 private:
  LangaugeManager();
  ~LangaugeManager() override;

  QTranslator* translator_ = nullptr;
  int language_ = 1;
};
