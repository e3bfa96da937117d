#include "core/MouthObject.h"

MouthObject::MouthObject(MolvraData* data) : m_data(data) {
  m_arches[kUpperArch] = std::make_unique<ArchObject>(kUpperArch);
  m_arches[kLowerArch] = std::make_unique<ArchObject>(kLowerArch);
}

MouthObject::~MouthObject() = default;

ArchObject* MouthObject::GetArchObject(ArchType arch) const {
  auto it = m_arches.find(arch);
  return it == m_arches.end() ? nullptr : it->second.get();
}

void MouthObject::Clear() {
  for (auto& entry : m_arches) entry.second->SetArchExist(false);
}
