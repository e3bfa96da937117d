#pragma once

#include "widgets/FramelessWidget.h"

class ToothMoveWindow;

// The floating tooth-move window (160 x 372): its title bar over the six
// value rows. One window for the process, built on the first GetInstance
// (the application must exist) and deleted while the application shuts
// down, before the application object goes; GetInstance is not for later.
class ToothMoveFramelessWindow : public FramelessWidget {
  Q_OBJECT

 public:
  static ToothMoveFramelessWindow* GetInstance();

  // Builds a window of its own; the program uses GetInstance.
  ToothMoveFramelessWindow();

  ToothMoveWindow* Content() const { return m_content; }

 private:
  static void DeleteInstance();

  ToothMoveWindow* m_content;
};
