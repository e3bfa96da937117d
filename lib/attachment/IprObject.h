#pragma once

#include <string>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class vtkRenderer;
class vtkViewport;

// The on-screen label of one IPR value between two adjacent teeth: a state
// button at the contact point, a 3-D line out to the label point, and there a
// background with the value and an up and a lower triangle. Everything but
// the line is a 2-D overlay, re-placed from the projections of the two points
// whenever the camera or the window changes. Sizes are image extent maxima
// (pixels - 1), as every placement uses them. GUI thread only.
class MOLVRALIB_API IprObject {
 public:
  IprObject(vtkRenderer* renderer, const std::string& imageFolder, ToothID toothId, float value,
            const CVector3d& anchor);
  virtual ~IprObject();
  IprObject(const IprObject&) = delete;
  IprObject& operator=(const IprObject&) = delete;

  // Builds and adds every part once, at the default placement.
  void InitActors();
  void InitActors(float value, const CVector3d& anchor);

  // Stores x as a float; shows |x| with one decimal.
  void SetIprValue(double x);
  double GetIprValue() const { return m_Value; }
  int GetToothId() const { return m_ToothId; }
  CVector3d GetAnchorPoint() const { return m_AnchorPoint; }
  CVector3d GetLabelPoint() const { return m_LabelPoint; }

  void SetPosition(const CVector3d& anchor, const CVector3d& labelPoint);
  // Re-places the 2-D parts from the current camera; does not render.
  void UpdatePosition();

  void SetVisible(bool b);
  bool GetVisible() const { return m_IsVisible; }
  // Background and triangles alone.
  void SetLabelVisible(bool b);
  void SetPointVisible(bool b);
  bool IsLabelVisible() const;
  void SetRedState(bool red);
  bool GetRedState() const { return m_IsRedState; }
  void SetTextProperty(const CVector3d& rgb);

  // Whether the display point lies in a triangle (edges included); up tells
  // which, the lower one winning where both hold. Never for a hidden label.
  bool PickPoint(const CVector3d& displayPoint, bool& up);
  bool IsPickedGreenLabel(int x, int y);
  bool IsPickedRedLabel(int x, int y);

  // Copies of the 2-D parts for a video-export view (types 0, 2, 3, 4),
  // placed through that viewport; the caller adds them to it.
  void AddToSubPort(int viewType, vtkViewport* viewport);
  void UpdateSubPortPosition(int viewType, vtkViewport* viewport);
  vtkSmartPointer<vtkTextActor> GetSubPortTextActor(int viewType);
  vtkSmartPointer<vtkActor2D> GetSubPortImageActor1(int viewType);
  vtkSmartPointer<vtkActor2D> GetSubPortImageActor2(int viewType);
  vtkSmartPointer<vtkActor2D> GetSubPortImageActor3(int viewType);
  vtkSmartPointer<vtkActor2D> GetSubPortPointActor(int viewType);
  static int GetSubPortIndex(int viewType);

  // The parts, for the blocks that draw or test them.
  vtkTextActor* GetTextActor() const { return m_TextActor; }
  vtkActor2D* GetBackgroundActor() const { return m_BackgroundActor; }
  vtkActor2D* GetUpTriangleActor() const { return m_UpTriangleActor; }
  vtkActor2D* GetLowerTriangleActor() const { return m_LowerTriangleActor; }
  vtkActor2D* GetStateButtonActor() const { return m_StateButtonActor; }
  vtkActor* GetLineActor() const { return m_LineActor; }
  const int* GetBackgroundSize() const { return m_BackgroundSize; }
  const int* GetUpTriangleSize() const { return m_UpTriangleSize; }
  const int* GetLowerTriangleSize() const { return m_LowerTriangleSize; }
  const int* GetStateButtonSize() const { return m_StateButtonSize; }

  void ComputeDefaultPosition(const CVector3d& anchor);
  void CreateStateButtonActor(const CVector3d& point);
  void CreateLineActor(const CVector3d& p1, const CVector3d& p2);
  void CreateBackgroundActor(const CVector3d& point);
  void CreateTextActor(float value, const CVector3d& point);
  void CreateUpTriangleActor(const CVector3d& point);
  void CreateLowerTriangleActor(const CVector3d& point);
  void UpdateLine();
  CVector3d WorldToDisplay(const CVector3d& world) const;
  static CVector3d WorldToDisplay(const CVector3d& world, vtkViewport* viewport);
  void GetTriangleVertices(bool up, CVector3d vertices[3]) const;
  static bool IsPointInTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& p);
  static bool IsSameSide(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& p);

  // The label font: the installed CJK font's file, empty when none is found.
  static const std::string& LabelFontFile();

 private:
  // The image under images/toothid/; an empty image (size 0) when missing.
  vtkSmartPointer<vtkImageData> ReadImage(const std::string& name, bool resize, int size[2]) const;
  vtkSmartPointer<vtkActor2D> CreateImageActor(vtkImageData* image);
  // The five 2-D parts placed from D and A in display coordinates, the text
  // measured in the viewport.
  void PlaceParts(vtkTextActor* text, vtkActor2D* background, vtkActor2D* up, vtkActor2D* lower, vtkActor2D* button,
                  const CVector3d& d, const CVector3d& a, vtkViewport* textViewport) const;

  int m_ToothId;
  vtkSmartPointer<vtkTextActor> m_TextActor;
  vtkSmartPointer<vtkActor2D> m_BackgroundActor;
  vtkSmartPointer<vtkActor2D> m_UpTriangleActor;
  vtkSmartPointer<vtkActor2D> m_LowerTriangleActor;
  vtkSmartPointer<vtkActor> m_LineActor;
  vtkSmartPointer<vtkActor2D> m_StateButtonActor;
  float m_Value;
  CVector3d m_LabelPoint;
  CVector3d m_AnchorPoint;
  vtkSmartPointer<vtkRenderer> m_Renderer;
  std::string m_ImageFolder;
  int m_UpTriangleSize[2] = {0, 0};
  int m_LowerTriangleSize[2] = {0, 0};
  int m_BackgroundSize[2] = {0, 0};
  int m_StateButtonSize[2] = {0, 0};
  bool m_IsRedState = false;
  bool m_IsVisible = false;
  bool m_IsLabelVisible = true;
  vtkSmartPointer<vtkTextActor> m_SubPortTextActors[4];
  vtkSmartPointer<vtkActor2D> m_SubPortBackgroundActors[4];
  vtkSmartPointer<vtkActor2D> m_SubPortUpTriangleActors[4];
  vtkSmartPointer<vtkActor2D> m_SubPortLowerTriangleActors[4];
  vtkSmartPointer<vtkActor2D> m_SubPortStateButtonActors[4];
};
