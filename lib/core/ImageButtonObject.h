#pragma once

#include <map>
#include <string>

#include <vtkImageActor.h>
#include <vtkPicker.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkWeakPointer.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

// A clickable picture in the 3-D view: two PNG images (one shown at a time)
// anchored at a scene point, turned to face the camera by its owner and hit
// by its own picker. It never renders. Calls made before an image is loaded
// touch no missing actor.
class MOLVRALIB_API ImageButtonObject {
 public:
  ImageButtonObject();
  ~ImageButtonObject();
  ImageButtonObject(const ImageButtonObject&) = delete;
  ImageButtonObject& operator=(const ImageButtonObject&) = delete;

  // Loads image 0 (shown) or image 1 (hidden). A PNG that cannot be read
  // gives an image of size 0 and a warning.
  void SetFirstImage(const std::string& path);
  void SetSecondImage(const std::string& path);
  void AddToRenderer(vtkRenderer* renderer);
  void RemoveFromRenderer(vtkRenderer* renderer);
  // The anchor, used by the next FaceCamera.
  void SetPosition(double x, double y, double z);
  // Scales both images and records their new sizes.
  void SetScale(double sx, double sy, double sz);
  // 0: both images with their first corner at the anchor; 1: as 0, with the
  // tops of the two images at one level.
  void SetFaceMode(int mode) { m_faceMode = mode; }
  void FaceCamera();
  void SetTransform(vtkTransform* transform);
  // The first image gets that visibility; the second is hidden.
  void SetVisible(bool visible);
  void ShowFirstImage();
  void ShowSecondImage();
  bool IsSecondImageShown() const;
  // Non-zero when a visible image of this button is under the display point.
  int Pick(int x, int y);
  // Current (scaled) and loaded sizes; 0 for an image never loaded.
  void GetImageSize(int index, double& width, double& height) const;
  void GetLoadedImageSize(int index, double& width, double& height) const;

  vtkImageActor* GetImageActor(int index) const { return index == 0 ? m_firstActor : m_secondActor; }
  vtkTransform* GetImageTransform(int index) const { return index == 0 ? m_firstTransform : m_secondTransform; }

 private:
  void LoadImage(int index, const std::string& path);
  void RecordSize(int index, bool loaded);

  vtkSmartPointer<vtkImageActor> m_firstActor;
  vtkSmartPointer<vtkImageActor> m_secondActor;
  vtkSmartPointer<vtkPicker> m_picker;
  vtkSmartPointer<vtkTransform> m_firstTransform;
  vtkSmartPointer<vtkTransform> m_secondTransform;
  // Weak: the renderer goes with its workbench, the button may stay.
  vtkWeakPointer<vtkRenderer> m_renderer;
  CVector3d m_anchor;
  std::map<int, double> m_widths;
  std::map<int, double> m_heights;
  std::map<int, double> m_loadedWidths;
  std::map<int, double> m_loadedHeights;
  int m_faceMode = 0;
};
