#pragma once

#include <iosfwd>

#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MolvraData;
class ToothObject;
class vtkCellPicker;

// The eruption caps of both jaws. Only what the case model needs exists so
// far: the picker, clearing, and the per-jaw stream block of the position file
// (a jaw without caps is the int32 count 0). Placing caps comes with the
// tooth-anatomy work.
class MOLVRALIB_API SproutHatObject {
 public:
  explicit SproutHatObject(MolvraData* data);
  ~SproutHatObject();
  SproutHatObject(const SproutHatObject&) = delete;
  SproutHatObject& operator=(const SproutHatObject&) = delete;

  void Clear();
  void SaveSproutHat(ArchType arch, std::ostream& out);
  // Reads one jaw's block; false when the block is damaged.
  bool LoadSproutHat(ArchType arch, std::istream& in);
  // Reads past one jaw's block without keeping anything; false when damaged.
  static bool SkipSproutHat(std::istream& in);
  int GetSproutHatCount(ArchType arch) const;
  // The cap over a tooth: its index, -1 for none. No caps are placed yet.
  int FindSproutHat(ToothID id) const;
  // The tooth object of cap `index`; null for none. No caps are placed yet.
  ToothObject* GetSproutHatTooth(int index) const;

 private:
  MolvraData* m_data;
  vtkSmartPointer<vtkCellPicker> m_picker;
};
