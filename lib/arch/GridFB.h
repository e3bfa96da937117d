#pragma once

#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkSmartPointer.h>
#include <vtkVectorText.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// The measuring grid in the grid-scale layer: a fine and a ten times coarser
// grid sized to the visible area and a red label naming the fine spacing,
// rebuilt on every wheel step so that the spacing follows the zoom.
class MOLVRALIB_API GridFB : public AbstractFunctionBlock {
 public:
  GridFB();
  ~GridFB() override;

  bool MouseWheelRolling(bool forward) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  void CreateGrid();
  void Update();

  vtkActor* GetMinorGrid() const { return m_minorGrid; }
  vtkActor* GetMajorGrid() const { return m_majorGrid; }
  vtkFollower* GetScaleLabel() const { return m_scaleLabel; }
  std::string GetScaleText() const;
  // The x and y line positions of a grid actor built here (empty for others).
  static void GetGridLines(vtkActor* grid, std::vector<double>& xs, std::vector<double>& ys);

 private:
  vtkSmartPointer<vtkActor> BuildGrid(double step, double width, double height, double z, const char* colour,
                                      double lineWidth);

  vtkSmartPointer<vtkActor> m_minorGrid;
  vtkSmartPointer<vtkActor> m_majorGrid;
  vtkSmartPointer<vtkVectorText> m_scaleText;
  vtkSmartPointer<vtkFollower> m_scaleLabel;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(GridFB)
