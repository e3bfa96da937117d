#pragma once

#include <vtkActor.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

class vtkProperty;

// Lays a translucent blue copy of the teeth over the view, at their scanned
// placement or at the last node of their jaw's plan, so that the shown teeth
// can be compared with either. Each jaw's copy is drawn by the jaw's second
// actor, which carries no transform of its own.
class MOLVRALIB_API StateCompareFB : public AbstractFunctionBlock {
 public:
  enum CompareState : int { InitialState = 1, TargetState = 2 };

  StateCompareFB();
  ~StateCompareFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
  void OnArchVisible(const ArchType& arch) override;
  // The comparison follows the moved jaws.
  void OnArchMove() override { SetArchTrans(); }

  int GetState() const { return m_compareState; }
  // Rebuilds the overlay in the state; ignored while the block is closed.
  virtual void SetState(int state);
  // Builds both jaws' overlays in the state.
  void RecordActorState(int state);
  // Builds both overlays from the teeth as they are shown now.
  void RecordCurToothActorState();
  // Copies both jaws' transforms into the comparison transforms.
  virtual void SetArchTrans();

  vtkActor* GetUpperCompareActor() const { return m_upperCompareActor; }
  vtkActor* GetLowerCompareActor() const { return m_lowerCompareActor; }
  vtkTransform* GetUpperArchTransform() const { return m_upperArchTransform; }
  vtkTransform* GetLowerArchTransform() const { return m_lowerArchTransform; }

  // The overlay's material: blue (136, 157, 227), opacity 0.6.
  static void ApplyOverlayMaterial(vtkProperty* property);

 private:
  void RemoveOverlays();
  vtkSmartPointer<vtkActor>& CompareActor(ArchType jaw) {
    return jaw == kUpperArch ? m_upperCompareActor : m_lowerCompareActor;
  }

  vtkSmartPointer<vtkActor> m_upperCompareActor;
  vtkSmartPointer<vtkActor> m_lowerCompareActor;
  int m_compareState = InitialState;
  vtkSmartPointer<vtkTransform> m_upperArchTransform;
  vtkSmartPointer<vtkTransform> m_lowerArchTransform;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(StateCompareFB)
