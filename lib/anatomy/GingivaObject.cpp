#include "anatomy/GingivaObject.h"

GingivaObject::GingivaObject(ArchType arch, vtkSmartPointer<vtkTransform> archTransform)
    : m_archType(arch), m_archTransform(archTransform), m_gingivaPolyData(vtkSmartPointer<vtkPolyData>::New()) {}

GingivaObject::~GingivaObject() = default;

void GingivaObject::Clear() {
  m_toothGums.clear();
  m_toothGumBases.clear();
  m_gingivaPolyData->Initialize();
}
