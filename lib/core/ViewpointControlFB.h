#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

class vtkRenderer;
struct StandardView;

// Places the main camera in the standard views of a dental case, expressed in
// the case's mouth frame; also turns any renderer's camera to a direction and
// centres the main camera on a picked point. Nothing here renders.
class MOLVRALIB_API ViewpointControlFB : public AbstractFunctionBlock {
 public:
  ViewpointControlFB();
  ~ViewpointControlFB() override;

  bool MousePress(MouseEvent) override { return false; }
  bool MouseRelease(MouseEvent) override { return false; }
  bool KeyPress() override { return false; }
  bool KeyRelease() override { return false; }
  bool MouseMove() override { return false; }
  void OnFBOpen() override;
  void OnFBClose() override;

  void SetViewDirection(double direction[3], double viewUp[3], bool reset, vtkRenderer* renderer);
  void DisplayFrontViewpoint();
  void DisplayBackViewpoint();
  void DisplayLeftViewpoint();
  void DisplayRightViewpoint();
  void DisplayUpViewpoint();
  void DisplayDownViewpoint();
  void Display45Viewpoint();
  void Displayleft45Viewpoint();
  // The first bool, the int and the last vector have no effect.
  void ZoomInAndCenterWithPickedPoint(double zoom, double parallelScale, double point[3], bool, int, bool useOffset,
                                      double offset[3], double*);

 private:
  // The mouth frame's axes in world coordinates.
  void MouthAxes(double x[3], double y[3], double z[3]);
  void ShowStandardView(const StandardView& view);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(ViewpointControlFB)
