#pragma once

#include <map>
#include <mutex>
#include <vector>

#include <vtkPlane.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "korvel/ToothCollision.h"

class MolvraData;
class MouthObject;
class ToothObject;

// The case's automatic alignment: the teeth of a jaw arranged along its
// dental arch by the arrangement solver (korvel AlignTeeth), and the
// corrections that follow it: arch fitting and jaw transforms, contacts
// closed to their targets, bite heights, the incisal relationship and runs of
// teeth moved to a contact. Only tooth transforms, arch control points, the
// gum mesh and the object's own records change. Teeth are named by ToothID;
// a fixed tooth is locked or of type 2 and is never moved on its own.
//
// Threads: AlignTeethInThreads(2) solves the jaws on two threads and
// CalcNeighbourCollisions measures its pairs on the process's WorkerPool;
// both wait for their work before returning. The move record, the contact values and the collision map are
// guarded by one mutex while they run. The operations are virtual so that a
// caller's tests can record the calls it makes.
class MOLVRALIB_API AlignTeethObject {
 public:
  explicit AlignTeethObject(MolvraData* data);
  virtual ~AlignTeethObject();
  AlignTeethObject(const AlignTeethObject&) = delete;
  AlignTeethObject& operator=(const AlignTeethObject&) = delete;

  // Records.
  virtual void ResetMoveRecord();
  virtual void AddToMoveRecord(ToothID id);
  std::vector<ToothID> GetMoveRecord() const;
  virtual void ClearContactValues();
  virtual void SetContactValues(const std::map<int, double>& values);
  virtual void GetContactValues(std::map<int, double>& values) const;
  virtual std::map<int, ToothCollision>& GetCollisionMap() { return m_CollisionMap; }
  virtual void SetMidPlane(int jaw, CVector3d origin, CVector3d normal);
  vtkSmartPointer<vtkPlane> GetMidPlane(int jaw) const { return m_MidPlanes[jaw == 1 ? 1 : 0]; }
  // A new case: empty records, both mid planes back to origin 0, normal (1, 0, 0).
  void ResetForCase();

  virtual bool HasFixedTooth(int jaw) const;

  // The solver on one jaw (0 or 1) on the calling thread, or on both (2) on
  // two threads; false when a jaw cannot be aligned (its teeth then keep
  // their transforms). A solver pose with a non-finite entry is not applied.
  virtual bool AlignArchTeeth(int jaw, bool reservedGap);
  virtual bool AlignTeethInThreads(int jaw, bool reservedGap);

  // Arches and jaw transforms.
  virtual void FitPersonalArchToTeeth(int jaw);
  virtual void FitArchToTeeth(int jaw);
  virtual void MatchArchToOppositeJaw(int jaw);
  virtual void UpdateMidPlane(int jaw);
  virtual void TransformDentalArch(int jaw, vtkSmartPointer<vtkTransform> t, int archType);
  virtual void CalcArchEndTransforms(vtkSmartPointer<vtkTransform> upper, vtkSmartPointer<vtkTransform> lower);

  // Contacts, gaps and fixed teeth.
  virtual void CalcNeighbourCollisions(const std::vector<int>& ids);
  virtual void CalcToothCollision(ToothObject* tooth, ToothObject* next);
  virtual void CloseGaps(int jaw);
  virtual void AdjustTeethContacts(int jaw, bool withIncisors);
  // The bite settled and the gaps closed: the occlusal depths measured afresh
  // and AdjustTeethContacts, then the same pass again until no tooth a pass
  // may move lies deeper than the dead band (at most kBitePasses passes);
  // CloseGaps; and while closing the gaps pushed teeth into the opposite jaw,
  // the bite and the gaps again (at most kBiteRounds rounds in all). A depth
  // is a crown's closest-point depth, which for a deep overlap understates how
  // far the jaws must open, so one pass can leave them interpenetrating by
  // millimetres.
  static constexpr int kBitePasses = 8;
  static constexpr int kBiteRounds = 3;
  void SettleBiteAndCloseGaps(int jaw, bool withIncisors);
  virtual void CalcFixedTeethOffset(int jaw, vtkSmartPointer<vtkTransform> t);

  // Incisal relationship: false when a jaw has no usable central incisor or
  // both reference teeth are fixed.
  virtual bool SetOverjetOverbite(double overjet, double overbite);

  // Runs of teeth moved to a contact. False (nothing changed) when both runs
  // are empty, the contact tooth has no partner, or (rotation) a pivot is
  // missing or degenerate or the angle check fails; a failed angle check
  // puts both contact teeth back.
  virtual bool MoveTeethToContact(int id, double target, std::vector<int>& moved);
  virtual bool RotateTeethToContact(int id, double target, std::vector<int>& moved, bool angleCheck);
  virtual void MoveTeethAlongArch(const std::vector<int>& ids, double s);
  virtual void ApplyTransformToTeeth(const std::vector<int>& ids, vtkSmartPointer<vtkTransform> t);

 private:
  MouthObject* Mouth() const;
  bool IsFree(ToothObject* tooth) const;
  double ContactValue(int id) const;
  ToothCollision Collision(int id) const;
  // Measured with the meshes placed by their actors' user transforms.
  ToothCollision Measure(ToothObject* a, ToothObject* b) const;
  void TranslateTooth(ToothObject* tooth, const CVector3d& by);
  ToothObject* DistalNeighbour(ToothID id) const;
  std::vector<CVector3d> ReferencePoints(int jaw, bool current) const;
  CVector3d OcclusalNormal(int jaw) const;
  void AdjustTeethContactsPass(int jaw, bool withIncisors);
  // Further passes until settled; false when the last still leaves a tooth
  // deeper than the dead band.
  bool SettleBite(int jaw, bool withIncisors);
  // Measured afresh: no tooth a pass may move lies deeper than the band; else
  // the deepest such tooth and its depth.
  bool BiteSettled(int jaw, bool withIncisors, ToothID& deepest, double& depth) const;

  MolvraData* m_Data;
  std::vector<int> m_MoveRecord;
  std::map<int, ToothCollision> m_CollisionMap;
  std::map<int, double> m_ContactValues;
  vtkSmartPointer<vtkPlane> m_MidPlanes[2];
  mutable std::mutex m_Mutex;
};
