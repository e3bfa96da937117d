#pragma once

#include <memory>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

class CollisionObject;
class CollisionLabelObject;

// The collision display: while it is open and one jaw is shown, each tooth's
// contact value towards its next neighbour is labelled in the 3-D view. It
// follows moves, pull-outs, put-backs and the choice of the visible jaw.
class MOLVRALIB_API TeethCollsionFB : public AbstractFunctionBlock {
 public:
  TeethCollsionFB();
  ~TeethCollsionFB() override;

  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnPullOutTooth(const ToothID& id) override;
  void OnUnPullOutTooth(const ToothID& id) override;
  void OnFBOpen() override;
  void OnFBClose() override;
  virtual void OnToothSelected(int) {}

  CollisionObject* GetCollsionCalculateObject() const { return m_collisionObject.get(); }
  CollisionLabelObject* GetCollisionLabelObject() const { return m_labels.get(); }

 private:
  void RefreshLabels(ArchType arch);

  std::unique_ptr<CollisionObject> m_collisionObject;
  std::unique_ptr<CollisionLabelObject> m_labels;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(TeethCollsionFB)
