#pragma once

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MolvraData;
class ToothObject;

// The pontic teeth of one jaw. Only what the case model calls exists so far;
// pontic placement comes with the tooth-anatomy work.
class MOLVRALIB_API PonticTeethObject {
 public:
  PonticTeethObject(MolvraData* data, ArchType arch) : m_data(data), m_arch(arch) {}
  PonticTeethObject(const PonticTeethObject&) = delete;
  PonticTeethObject& operator=(const PonticTeethObject&) = delete;

  void LoadStandardTeethFeatures();
  void Clear();
  ArchType GetArchType() const { return m_arch; }
  // The pontic standing in for a tooth; null for none. No pontics are placed yet.
  ToothObject* GetPonticTooth(ToothID id) const;

 private:
  MolvraData* m_data;
  ArchType m_arch;
};
