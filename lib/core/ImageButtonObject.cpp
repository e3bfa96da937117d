/*
 * Shows one of two PNG images as a button in a 3D scene and keeps it turned to the camera. Loading
 * creates an image actor tied to one of two lasting transforms, and FaceCamera rewrites those
 * transforms in place from the camera and the anchor. Load the images before AddToRenderer, which
 * adds the actors present at that moment and stores the renderer that FaceCamera and Pick need.
 * Call FaceCamera again after the camera, the anchor or the visibility changes.
 */
#include "core/ImageButtonObject.h"

#include <filesystem>
#include <system_error>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkPNGReader.h>
#include <vtkRenderer.h>

#include "core/ConsoleLog.h"
#include "korvel/CTransformAssistant.h"

ImageButtonObject::ImageButtonObject()
    : m_picker(vtkSmartPointer<vtkPicker>::New()),
      m_firstTransform(vtkSmartPointer<vtkTransform>::New()),
      m_secondTransform(vtkSmartPointer<vtkTransform>::New()) {
  // The picker tests just the actors put on its list by LoadImage, so other props in the scene
  // cannot be hit.
  m_picker->PickFromListOn();
}

ImageButtonObject::~ImageButtonObject() = default;

void ImageButtonObject::SetFirstImage(const std::string& path) { LoadImage(0, path); }
void ImageButtonObject::SetSecondImage(const std::string& path) { LoadImage(1, path); }

void ImageButtonObject::LoadImage(int index, const std::string& path) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  std::error_code ec;
  auto reader = vtkSmartPointer<vtkPNGReader>::New();
  // With an error code the file test does not throw. If it or the PNG check fails, image keeps no
  // points and the actor is still created with it.
  if (std::filesystem::is_regular_file(std::filesystem::u8path(path), ec) && reader->CanReadFile(path.c_str())) {
    reader->SetFileName(path.c_str());
    reader->Update();
    image->DeepCopy(reader->GetOutput());
  }
  if (image->GetNumberOfPoints() == 0) LOG_WARNING("the button image ", path, " cannot be read; it stays empty");

  vtkSmartPointer<vtkImageActor>& actor = index == 0 ? m_firstActor : m_secondActor;
  if (!actor) actor = vtkSmartPointer<vtkImageActor>::New();
  actor->GetMapper()->SetInputData(image);
  actor->Update();
  actor->SetVisibility(index == 0);
  m_picker->AddPickList(actor);
  // The actor refers to the transform itself, so a later DeepCopy into it moves the image without
  // setting it again.
  actor->SetUserTransform(index == 0 ? m_firstTransform : m_secondTransform);
  if (image->GetNumberOfPoints() == 0) {
    m_widths[index] = m_heights[index] = m_loadedWidths[index] = m_loadedHeights[index] = 0;
    return;
  }
  RecordSize(index, true);
}

void ImageButtonObject::RecordSize(int index, bool loaded) {
  vtkImageActor* actor = GetImageActor(index);
  if (!actor) return;
  double width = 0, height = 0;
  vtkImageData* input = actor->GetInput();
  if (input && input->GetNumberOfPoints() > 0) {
    double bounds[6];
    // These are world bounds, so the actor's scale and its current transform count. An x range
    // from 10 to 110 gives a width of 100.
    actor->GetBounds(bounds);
    width = bounds[1] - bounds[0];
    height = bounds[3] - bounds[2];
  }
  m_widths[index] = width;
  m_heights[index] = height;
  // The loaded size changes on loading alone. If an image 100 wide is then scaled by 0.5 under an
  // identity transform, its current width is 50 and its loaded width stays 100.
  if (loaded) {
    m_loadedWidths[index] = width;
    m_loadedHeights[index] = height;
  }
}

void ImageButtonObject::AddToRenderer(vtkRenderer* renderer) {
  if (!renderer) return;
  m_renderer = renderer;
  if (m_firstActor) renderer->AddActor(m_firstActor);
  if (m_secondActor) renderer->AddActor(m_secondActor);
}

void ImageButtonObject::RemoveFromRenderer(vtkRenderer* renderer) {
  if (!renderer) return;
  if (m_firstActor) renderer->RemoveActor(m_firstActor);
  if (m_secondActor) renderer->RemoveActor(m_secondActor);
}

// Just stores the anchor; the images move when FaceCamera next rebuilds the transforms.
void ImageButtonObject::SetPosition(double x, double y, double z) { m_anchor = CVector3d(x, y, z); }

void ImageButtonObject::SetScale(double sx, double sy, double sz) {
  for (int index : {0, 1}) {
    vtkImageActor* actor = GetImageActor(index);
    if (!actor) continue;
    actor->SetScale(sx, sy, sz);
    RecordSize(index, false);
  }
}

void ImageButtonObject::FaceCamera() {
  if (!m_renderer) return;
  const bool firstShown = m_firstActor && m_firstActor->GetVisibility();
  const bool secondShown = m_secondActor && m_secondActor->GetVisibility();
  // A hidden button keeps its old transforms, so it has to be shown first and then turned.
  if (!firstShown && !secondShown) return;
  if (m_faceMode != 0 && m_faceMode != 1) return;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  CVector3d d, u;
  camera->GetDirectionOfProjection(d.Data());
  camera->GetViewUp(u.Data());
  // Direction of projection cross view up points to the right of the screen: (0, 0, -1) with (0,
  // 1, 0) gives (1, 0, 0).
  const CVector3d r = d.CrossVector(u);
  const auto facing = [&](const CVector3d& shift) {
    vtkSmartPointer<vtkTransform> f = CTransformAssistant::CreatePoseTransfrom(
        CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 0), r, u);
    f->Translate(m_anchor.Data());
    f->Translate(shift.Data());
    f->Update();
    return f;
  };
  m_firstTransform->DeepCopy(facing(CVector3d(0, 0, 0)));
  if (m_faceMode == 0) {
    m_secondTransform->DeepCopy(m_firstTransform);
  } else {
    // Heights of 30 for the first image and 50 for the second give a drop of 20 and a shift of -20
    // * u; equal heights give no shift. The heights are those recorded by the last load or
    // SetScale.
    const double drop = m_heights[1] - m_heights[0];
    m_secondTransform->DeepCopy(facing(-u * drop));
  }
}

void ImageButtonObject::SetTransform(vtkTransform* transform) {
  if (!transform) return;
  // Both images get a copy, which holds until FaceCamera next overwrites it.
  m_firstTransform->DeepCopy(transform);
  m_secondTransform->DeepCopy(transform);
}

// Showing the button returns it to the first image, whichever was shown before; hiding it hides
// both.
void ImageButtonObject::SetVisible(bool visible) {
  if (m_firstActor) m_firstActor->SetVisibility(visible);
  if (m_secondActor) m_secondActor->SetVisibility(false);
}

void ImageButtonObject::ShowFirstImage() {
  if (m_firstActor) m_firstActor->SetVisibility(true);
  if (m_secondActor) m_secondActor->SetVisibility(false);
}

void ImageButtonObject::ShowSecondImage() {
  if (m_firstActor) m_firstActor->SetVisibility(false);
  if (m_secondActor) m_secondActor->SetVisibility(true);
}

bool ImageButtonObject::IsSecondImageShown() const { return m_secondActor && m_secondActor->GetVisibility(); }

int ImageButtonObject::Pick(int x, int y) {
  if (!m_renderer) return 0;
  // The picker passes over invisible actors, so the hidden image is not hit. Zero means no hit,
  // the same answer as without a renderer.
  return m_picker->Pick(x, y, 0, m_renderer);
}

void ImageButtonObject::GetImageSize(int index, double& width, double& height) const {
  // Looked up with find because operator[] would add an entry and cannot be used in a const
  // method; an index without a record gives 0 by 0.
  const auto w = m_widths.find(index);
  const auto h = m_heights.find(index);
  width = w == m_widths.end() ? 0 : w->second;
  height = h == m_heights.end() ? 0 : h->second;
}

void ImageButtonObject::GetLoadedImageSize(int index, double& width, double& height) const {
  const auto w = m_loadedWidths.find(index);
  const auto h = m_loadedHeights.find(index);
  width = w == m_loadedWidths.end() ? 0 : w->second;
  height = h == m_loadedHeights.end() ? 0 : h->second;
}
