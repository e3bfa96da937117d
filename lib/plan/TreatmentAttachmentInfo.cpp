/*
 * Gives each record its own post-multiplying identity transforms and an empty mesh, so none starts
 * null.
 */
#include "plan/TreatmentAttachmentInfo.h"

TreatmentAttachmentInfo::TreatmentAttachmentInfo()
    : placementTransform(vtkSmartPointer<vtkTransform>::New()),
      editTransform(vtkSmartPointer<vtkTransform>::New()),
      shape(vtkSmartPointer<vtkPolyData>::New()) {
  placementTransform->PostMultiply();
  editTransform->PostMultiply();
}
