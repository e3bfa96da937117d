#pragma once

#include "core/MolvraLibExport.h"

class MolvraData;

// The automatic-alignment object of the case, kept across cases. Only
// construction so far; alignment comes with its own work.
class MOLVRALIB_API AlignTeethObject {
 public:
  explicit AlignTeethObject(MolvraData* data) : m_data(data) {}
  AlignTeethObject(const AlignTeethObject&) = delete;
  AlignTeethObject& operator=(const AlignTeethObject&) = delete;

 private:
  MolvraData* m_data;
};
