#pragma once

#include "core/MolvraLibExport.h"

class MolvraData;

// The print-tag record of the case, kept across cases. Only construction so
// far; the tag points and text come with the print-model work.
class MOLVRALIB_API PrintTagObject {
 public:
  explicit PrintTagObject(MolvraData* data) : m_data(data) {}
  PrintTagObject(const PrintTagObject&) = delete;
  PrintTagObject& operator=(const PrintTagObject&) = delete;

 private:
  MolvraData* m_data;
};
