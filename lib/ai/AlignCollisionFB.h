#pragma once

#include <map>
#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class IprObject;

// What a label's value stands for.
enum NeighborhoodType : int {
  NEIGHBORHOOD_CONTACT = 0,
  NEIGHBORHOOD_IPR = 1,
  NEIGHBORHOOD_GAP = 2,
};

// After an alignment: one IPR label per neighbour pair (keyed by the pair's
// first ToothID) at the contact. A label's value is the negated signed
// distance of the pair: positive an IPR, negative a gap. Changing a value
// swings the front teeth or slides the back teeth to the new contact, then
// announces the move, pushes an undo step and saves the tooth state; on
// closing, the values become the alignment's contact values. GUI thread only.
class MOLVRALIB_API AlignCollisionFB : public AbstractFunctionBlock {
 public:
  AlignCollisionFB();
  // The labels belong to the case and are deleted by OnFBExit.
  ~AlignCollisionFB() override;
  AlignCollisionFB(const AlignCollisionFB&) = delete;
  AlignCollisionFB& operator=(const AlignCollisionFB&) = delete;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;
  bool MouseWheelRolling(bool forward) override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnViewChange() override;
  void OnResizeEvent(int width, int height) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // Every IPR (or every gap) taken back to contact.
  void AlignNoIPR();
  void AlignNoGap();
  void MoveFrontTeethOn() { m_moveFront = true; }
  void MoveBackTeethOn() { m_moveFront = false; }
  bool GetMoveFrontTeeth() const { return m_moveFront; }
  void SetIprObjectPointVisible(bool show);

  const std::map<int, IprObject*>& GetIprObjects() const { return m_labels; }
  const std::map<int, CVector3d>& GetAnchors() const { return m_anchors; }
  NeighborhoodType GetNeighborhoodType(ToothID key) const;

 protected:
  void OnFBInit() override;
  void OnFBExit() override;

  void SetIPRVectorText(ToothID key, double value, NeighborhoodType kind);
  void AddIprGap(IprObject* label, NeighborhoodType kind);
  void DeleteIprGap(IprObject* label);
  void UpdateCollisionText(const std::vector<ToothID>& teeth);
  void UpdateIprObject(std::vector<ToothID> teeth);
  void InitIprObject(ArchType jaw);
  void SetOneSetOfIPRValueDispActorShorOrHidden(ToothID key, bool show);
  void SetSingleArchIPRValueDispActorShorOrHidden(ArchType jaw, bool show);
  void SetIPRValueActor(ToothID key, const CVector3d& anchor, const CVector3d& offset);

  void ComputeMidpointOfFALineWithTwoAdjacentTeeth(ArchType jaw);
  CVector3d ComputeRemoteTeethMiddlePoint(ArchType jaw);
  void SetOneItemPosition(ToothID key);
  bool MoveFrontTeethWithCollision(ToothID key, double target);
  bool MoveBackTeethWithCollision(ToothID key, double target);

 private:
  IprObject* Label(ToothID key) const;
  // The anchor of a pair from the crowns and the stored contact; false when
  // the pair has no two usable teeth.
  bool Anchor(ToothID key, CVector3d& anchor) const;
  // False when the jaw has no end tooth on a side.
  bool RemoteTeethMiddlePoint(ArchType jaw, CVector3d& middle) const;
  bool MoveWithCollision(ToothID key, double target, bool front);
  bool MoveOnMovingSide(ToothID key, double target);
  void UpdateLabelPositions();

  std::map<int, CVector3d> m_anchors;
  std::map<int, IprObject*> m_labels;
  std::map<int, NeighborhoodType> m_kinds;
  bool m_moveFront = true;
  bool m_pointsShown = true;
  std::map<int, bool> m_movedMarks;
  bool m_collisionBlockWasOpen = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AlignCollisionFB)
