/*
 * Holds one attachment's shape, transforms and size limits, and fits the shape to its tooth.
 * SetPolyData keeps two copies: the pristine one stays as delivered, while the working one, which
 * the actor shows, is rewritten from it, so repeated fits do not add up. A fit needs the
 * deformable flag set before LoadDeformPoints, and the points, shape, tooth and transforms in
 * place before DeformToTooth. If the fitted surface would cross itself, SinkPristine supplies the
 * undeformed shape, pushed in along z.
 */
#include "attachment/AttachmentObject.h"

#include <array>
#include <fstream>
#include <iostream>

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkThinPlateSplineTransform.h>

#include "attachment/AttachmentDeformFile.h"
#include "core/ConsoleLog.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"

namespace {

// Post-multiply mode lets each edit added later apply after the earlier ones; Identity resets the
// matrix, not the mode.
vtkSmartPointer<vtkTransform> PostMultipliedIdentity() {
  auto transform = vtkSmartPointer<vtkTransform>::New();
  transform->PostMultiply();
  transform->Identity();
  transform->Update();
  return transform;
}

}  // namespace

AttachmentObject::AttachmentObject()
    : m_polyData(vtkSmartPointer<vtkPolyData>::New()),
      m_pristinePolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_placementTransform(vtkSmartPointer<vtkTransform>::New()),
      m_editTransform(PostMultipliedIdentity()) {}

AttachmentObject::~AttachmentObject() = default;

// Builds a new actor on each call, so colour, visibility and user transform of the previous one do
// not carry over, and a picker or renderer holding the old actor needs the new one. A null shape
// keeps the present geometry.
void AttachmentObject::SetPolyData(vtkPolyData* shape) {
  if (shape) {
    m_polyData->DeepCopy(shape);
    m_pristinePolyData->DeepCopy(shape);
  }
  m_polyData->Modified();
  m_pristinePolyData->Modified();
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(m_polyData);
  m_actor = vtkSmartPointer<vtkActor>::New();
  m_actor->SetMapper(mapper);
}

void AttachmentObject::SetPlacementTransform(vtkSmartPointer<vtkTransform> placement) {
  // Shares the caller's transform instead of copying it, so later changes to it show here.
  if (placement) m_placementTransform = placement;
}

void AttachmentObject::SetActorVisibility(bool on) {
  if (m_actor) m_actor->SetVisibility(on);
}

void AttachmentObject::SetSizeLimits(double min1, double max1, double min2, double max2, double min3, double max3) {
  // Stored maximum first: limits 2 and 5.5 put 5.5 in slot 0 and 2 in slot 1. GetSizeLimits relies
  // on this order.
  const double pairs[3][2] = {{max1, min1}, {max2, min2}, {max3, min3}};
  for (int k = 0; k < 3; ++k) {
    m_sizeLimits[k][0] = pairs[k][0];
    m_sizeLimits[k][1] = pairs[k][1];
  }
}

void AttachmentObject::GetSizeLimits(int pair, double& minimum, double& maximum) const {
  // Clamps the index: -1 reads pair 0, 7 reads pair 2.
  const int k = pair < 0 ? 0 : (pair > 2 ? 2 : pair);
  maximum = m_sizeLimits[k][0];
  minimum = m_sizeLimits[k][1];
}

void AttachmentObject::LoadDeformPoints(const std::string& folder) {
  // Cleared before any exit, so a failed load leaves no earlier points and DeformToTooth does
  // nothing.
  m_deformPoints.clear();
  if (!m_deformable) return;
  std::ifstream in(folder + "f1DeformPt.txt");
  if (!in) {
    std::cout << "Can't open the file!" << std::endl;
    return;
  }
  std::vector<std::array<double, 3>> points;
  const int skipped = ReadDeformPoints(in, points);
  if (skipped > 0) LOG_WARNING("skipped ", skipped, " lines of f1DeformPt.txt without three fields");
  for (const auto& p : points) m_deformPoints.emplace_back(p[0], p[1], p[2]);
}

void AttachmentObject::SinkPristine(double depth) {
  vtkPoints* out = m_polyData->GetPoints();
  vtkPoints* in = m_pristinePolyData->GetPoints();
  if (!out || !in) return;
  for (vtkIdType j = 0; j < in->GetNumberOfPoints() && j < out->GetNumberOfPoints(); ++j) {
    double p[3];
    in->GetPoint(j, p);
    out->SetPoint(j, p[0], p[1], p[2] - depth);
  }
  out->Modified();
  m_polyData->Modified();
}

void AttachmentObject::DeformToTooth(vtkRenderer*) {
  if (m_deformPoints.size() < 5 || !m_tooth) return;
  vtkSmartPointer<vtkPolyData> print = m_tooth->GetPrintModelPolyData();
  if (!print) return;
  vtkActor* toothActor = m_tooth->GetToothActor();
  vtkLinearTransform* toothTransform = toothActor ? toothActor->GetUserTransform() : nullptr;
  vtkNew<vtkTransform> inverseActor;
  if (m_actor && m_actor->GetUserTransform()) {
    inverseActor->SetMatrix(m_actor->GetUserTransform()->GetMatrix());
    inverseActor->Inverse();
  }
  inverseActor->Update();
  m_editTransform->Update();
  m_placementTransform->Update();

  vtkNew<vtkPoints> source;
  vtkNew<vtkPoints> target;
  for (const CVector3d& d : m_deformPoints) {
    double q[3] = {d[0], d[1], d[2]};
    m_editTransform->TransformPoint(q, q);
    source->InsertNextPoint(q);
    target->InsertNextPoint(q);
  }
  // Each point of the first half is fitted to the tooth and has its partner half a list further
  // on: of 10 points, 2 pairs with 7. With an odd count the last point has no partner and stays
  // fixed.
  const vtkIdType half = static_cast<vtkIdType>(m_deformPoints.size() / 2);
  for (vtkIdType i = 0; i < half; ++i) {
    double q[3];
    target->GetPoint(i, q);
    double w[3];
    m_placementTransform->TransformPoint(q, w);
    // Takes the print model's point nearest to the placed landmark; if there is none, the pair
    // stays put and still anchors the spline.
    const vtkIdType k = print->GetNumberOfPoints() > 0 ? print->FindPoint(w) : -1;
    if (k < 0 || k >= print->GetNumberOfPoints()) continue;
    print->GetPoint(k, w);
    // The order matters: out of the tooth's frame, back through the actor into the shape's frame,
    // then through the edit, where the landmarks are.
    if (toothTransform) toothTransform->TransformPoint(w, w);
    inverseActor->TransformPoint(w, w);
    m_editTransform->TransformPoint(w, w);
    target->SetPoint(i, w);
    double partner[3];
    target->GetPoint(i + half, partner);
    // The partner takes the same shift, which keeps the pair's distance: q = (1, 0, 0) and w = (1,
    // 0, 0.3) raise its z by 0.3.
    for (int c = 0; c < 3; ++c) partner[c] += w[c] - q[c];
    target->SetPoint(i + half, partner);
  }

  vtkNew<vtkThinPlateSplineTransform> spline;
  spline->SetSourceLandmarks(source);
  spline->SetTargetLandmarks(target);
  spline->SetBasisToR();
  spline->Update();

  auto fitted = vtkSmartPointer<vtkPolyData>::New();
  fitted->DeepCopy(m_pristinePolyData);
  vtkPoints* in = m_pristinePolyData->GetPoints();
  vtkPoints* out = fitted->GetPoints();
  if (!in || !out) return;
  for (vtkIdType j = 0; j < in->GetNumberOfPoints(); ++j) {
    double t[3];
    spline->TransformPoint(in->GetPoint(j), t);
    // The same 0.2 as in the SinkPristine fallback, so both outcomes are pushed in equally.
    out->SetPoint(j, t[0], t[1], t[2] - 0.2);
  }
  // The print models join attachments into the tooth by corefinement, which
  // needs a surface that does not cross itself.
  auto check = vtkSmartPointer<vtkPolyData>::New();
  check->DeepCopy(fitted);
  if (CPolydataMethods::RemoveSelfIntersectionCells(check) > 0) {
    LOG_NOTICE("the fit of ", m_name, " to tooth ", m_tooth->GetToothID(),
               " would cross itself; the shape keeps its own form");
    SinkPristine(0.2);
    return;
  }
  // Copying the coordinates is enough: fitted began as a copy of the pristine shape, so its points
  // match the working shape's cells by index.
  m_polyData->GetPoints()->DeepCopy(out);
  m_polyData->GetPoints()->Modified();
  m_polyData->BuildCells();
  m_polyData->BuildLinks();
  m_polyData->Modified();
}
