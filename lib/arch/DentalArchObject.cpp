#include "arch/DentalArchObject.h"

#include "core/ArchObject.h"

DentalArchObject::DentalArchObject(ArchObject* arch)
    : m_archObject(arch), m_archType(arch ? arch->GetArchType() : kNoArch) {}

DentalArchObject::~DentalArchObject() = default;
