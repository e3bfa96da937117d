#pragma once

#include <QWidget>
#include <map>

#include "core/ToothID.h"
#include "design/AiAlignSubWidget.h"

class QLineEdit;

// The contact value table: for each pair of neighbouring teeth the overlap or
// gap the next alignment aims at, shown with the opposite sign (on screen a
// positive number is a collision). The host pushes the values in and pulls
// them out.
class IPROrGapValueSetting : public QWidget {
  Q_OBJECT

 public:
  explicit IPROrGapValueSetting(QWidget* parent = nullptr);
  void GetIPROrGapValues(std::map<int, double>& values);
  void SetIPROrGapValues(const std::map<int, double>& values);
  void SetArchEnabled(ArchType type);

  // The field of a contact key, or nullptr for a key without one.
  QLineEdit* Field(int key) const;

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);

 private:
  // Marks every field whose text is not a number; true when there is none.
  bool CheckFields();

  static constexpr int kSlots = 40;
  QLineEdit* m_fields[kSlots] = {};
};
