#pragma once

#include "design/MolvraDoubleSideWidget.h"

class FunctionBlockManager;
class StateCompareFB;

// The comparison switch between the original and the ideal state of the
// teeth, shown while the state comparison is on.
class OverlayWidget : public MolvraDoubleSideWidget {
  Q_OBJECT

 public:
  explicit OverlayWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

 protected:
  // Unchecked asks for the original state (1), checked for the ideal one
  // (2); a partly checked switch asks for nothing.
  void OnStateChanged(int state) override;

 private:
  StateCompareFB* m_stateCompare = nullptr;
};
