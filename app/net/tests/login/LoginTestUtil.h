#pragma once

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

#include "IniSetting.h"
#include "app/net/tests/CaseServerFixture.h"
#include "app/widgets/tests/WidgetTestUtil.h"
#include "widgets/MessageBoxFramelessWidget.h"

// One message box as the user saw it.
struct SeenBox {
  QString title;
  QString content;
};

// Answers every message box that goes modal while it lives: records its
// title and text, then clicks the confirm (or cancel) button. It looks
// whenever the event loop turns (WhenModal again after each answer), since
// the pages show their boxes from inside the request front's waits.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(bool confirm = true) : m_confirm(confirm) {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
    m_timer.start();
  }
  const std::vector<SeenBox>& Seen() const { return m_seen; }
  QStringList Contents() const {
    QStringList list;
    for (const SeenBox& box : m_seen) list << box.content;
    return list;
  }

 private:
  void Answer() {
    auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
    if (!box || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    auto* title = box->findChild<QLabel*>("TxtTitle");
    auto* content = box->findChild<QLabel*>("message_content");
    m_seen.push_back({title ? title->text() : QString(), content ? content->text() : QString()});
    auto* button = box->findChild<QPushButton*>(m_confirm ? "btn_submit" : "btn_cancel");
    WhenModal([button] {
      if (button) button->click();
    });
  }

  bool m_confirm;
  QTimer m_timer;
  std::vector<SeenBox> m_seen;
};

// Lets the event loop run for `ms`.
inline void Pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Paths of the requests the server saw after the first `from`.
inline QStringList RequestsSince(const CaseServerProcess& server, int from) {
  QStringList paths;
  const QList<QJsonObject> log = server.RequestLog();
  for (int i = from; i < log.size(); ++i) paths << log[i]["method"].toString() + " " + log[i]["path"].toString();
  return paths;
}

// The documents folder a real user has; the store makes only its "Molvra".
inline void MakeDocumentsFolder() {
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// The sign-in suites: one demo-mode case server per suite, and before each
// test the settings of a user who accepted the agreement, in English.
class DemoServerLoginSuite : public CaseServerSuite<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    StartForSuite([](CaseServerProcess& server) { return server.StartDemo(); });
  }
  void SetUp() override {
    MakeDocumentsFolder();
    PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    IniSetting::SetUseHistoryType(1);
  }
};
