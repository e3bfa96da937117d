#include "core/MolvraData.h"

#include "core/MouthObject.h"

MolvraData::MolvraData() = default;

MolvraData::~MolvraData() {
  if (m_mouthObject) m_mouthObject->Clear();
}

MouthObject* MolvraData::GetMouthObject() {
  if (!m_mouthObject) m_mouthObject = std::make_unique<MouthObject>(this);
  return m_mouthObject.get();
}

int MolvraData::GetExistArch() {
  MouthObject* mouth = GetMouthObject();
  bool upper = mouth->GetArchObject(kUpperArch)->GetArchExist();
  bool lower = mouth->GetArchObject(kLowerArch)->GetArchExist();
  if (upper && lower) return kBothArch;
  if (lower) return kLowerArch;
  if (upper) return kUpperArch;
  return kNoArch;
}

void MolvraData::CloseData() {
  if (m_mouthObject) {
    m_mouthObject->Clear();
    m_mouthObject.reset();
  }
}
