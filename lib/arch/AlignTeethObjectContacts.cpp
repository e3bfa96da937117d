// The alignment's gap closing and contacts: contacts, gaps and fixed teeth, and runs of teeth moved to a contact.
#include "arch/AlignTeethObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkParametricSpline.h>
#include <vtkMatrix4x4.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransformFilter.h>

#include "anatomy/GingivaObject.h"
#include "arch/AlignTeethHelpers.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/AlignTeeth.h"
#include "korvel/CClosestPairParts.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CTransformAssistant.h"

using align_teeth::Apply;
using align_teeth::CurveTangent;
using align_teeth::DistalIsPrevious;
using align_teeth::IdAt;
using align_teeth::IsFixed;
using align_teeth::kContactTolerance;
using align_teeth::kFixedContactLimit;
using align_teeth::kNoContactDepth;
using align_teeth::kOcclusalClearance;
using align_teeth::kOcclusalDeadBand;
using align_teeth::kOcclusalMoveLimit;
using align_teeth::kPi;
using align_teeth::LocatorOn;
using align_teeth::NearestSample;
using align_teeth::Position;

// ---------------------------------------------------------------------------
// Contacts, gaps and fixed teeth.

void AlignTeethObject::CalcToothCollision(ToothObject* tooth, ToothObject* next) {
  // With either tooth null nothing is measured, and a record stored earlier for the pair stays in
  // the map.
  if (!tooth || !next) return;
  // Points are stored in scene terms: taken through the transforms measured with.
  vtkSmartPointer<vtkTransform> ta = tooth->GetCoordinateSystem()->GetTransform();
  vtkSmartPointer<vtkTransform> tb = next->GetCoordinateSystem()->GetTransform();
  // The measurement runs outside the lock; the mutex is taken further down, just for the write to
  // the map.
  ToothCollision record =
      CPolydataMethods::distance_mesh_2_mesh(tooth->GetToothPolyData(), ta, next->GetToothPolyData(), tb);
  record.m_PointOnFirst = Apply(ta, record.m_PointOnFirst);
  record.m_PointOnSecond = Apply(tb, record.m_PointOnSecond);
  std::lock_guard<std::mutex> lock(m_Mutex);
  // The key is the first tooth's id alone, so the map holds one contact per tooth, the one with
  // the tooth passed as next. Callers pass the smaller id first; swapped arguments would overwrite
  // the record of a different pair.
  m_CollisionMap[tooth->GetToothID()] = record;
}

void AlignTeethObject::CalcNeighbourCollisions(const std::vector<int>& ids) {
  // Works in three steps: the pairs are gathered with their own copies of the transforms, the
  // distance search runs on the pool, and the results are stored under one lock. A tooth that is
  // skipped keeps whatever record it had.
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  struct Job {
    ToothID id;
    vtkPolyData* meshA;
    vtkPolyData* meshB;
    vtkSmartPointer<vtkTransform> ta, tb;  // copies made here, read by the worker only
    ToothCollision record;
  };
  std::vector<Job> jobs;
  for (int id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    ToothObject* next = mouth->GetNextTooth(id, true);
    // The walk ends at the first tooth with no next one, so ids listed after it are not measured.
    // The list therefore has to run in ascending tooth order, as the arch lists passed by
    // CloseGaps are used.
    if (!next) break;
    Job job{id,
            tooth->GetToothPolyData(),
            next->GetToothPolyData(),
            vtkSmartPointer<vtkTransform>::New(),
            vtkSmartPointer<vtkTransform>::New(),
            ToothCollision()};
    // SetMatrix copies the elements, so the job's transform is detached from the tooth's own. The
    // Update calls below settle VTK's lazy evaluation here, on the calling thread, before several
    // workers read the same transform.
    job.ta->SetMatrix(tooth->GetCoordinateSystem()->GetTransform()->GetMatrix());
    job.tb->SetMatrix(next->GetCoordinateSystem()->GetTransform()->GetMatrix());
    job.ta->Update();
    job.tb->Update();
    // Trees are built here so that the workers only read.
    CPolydataMethods::PrepareDistanceTree(job.meshA);
    CPolydataMethods::PrepareDistanceTree(job.meshB);
    jobs.push_back(job);
  }
  // Each pair cut into parts, all of them items of the process's pool, so
  // that the threads share the deep contacts; each part writes only its own.
  // The pair's last value, with room for the moves since, lets the parts
  // pass over what cannot beat it; a pair it misses is measured again without.
  constexpr double kGuessRoom = 0.1;
  // parts runs parallel to jobs: parts[i] belongs to jobs[i], and both the item list and the final
  // loop rely on that.
  std::vector<std::unique_ptr<CClosestPairParts>> parts;
  std::vector<std::pair<std::size_t, std::size_t>> items;  // job, part
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const auto last = m_CollisionMap.find(jobs[i].id);
      // A stored distance of -0.2 gives a guess of -0.1. Without an earlier record, or with its
      // flag unset, the guess is infinite and rules nothing out.
      const double guess = last != m_CollisionMap.end() && last->second.m_Flag
                               ? last->second.m_Distance + kGuessRoom
                               : std::numeric_limits<double>::infinity();
      parts.push_back(std::make_unique<CClosestPairParts>(jobs[i].meshA, jobs[i].ta, jobs[i].meshB, jobs[i].tb, guess));
      // The parts of all pairs go into one flat list, so a pair with many parts is spread over the
      // threads instead of occupying one of them.
      for (std::size_t k = 0; k < parts.back()->PartCount(); ++k) items.emplace_back(i, k);
    }
  }
  auto run = [&] {
    WorkerPool::Shared().ParallelFor(items.size(),
                                     [&](std::size_t n) { parts[items[n].first]->RunPart(items[n].second); });
  };
  run();
  std::vector<std::pair<std::size_t, std::size_t>> missed;
  // A missed pair contributes all its parts, not a single one, since any of them may hold the
  // closest points once the guess is gone.
  for (const auto& item : items)
    if (parts[item.first]->Missed()) missed.push_back(item);
  if (!missed.empty()) {
    // The guess belongs to the pair, so it is dropped once, at part 0. This loop finishes before
    // run() starts, so no part of the pair searches again with the old bound.
    for (const auto& item : missed)
      if (item.second == 0) parts[item.first]->DropGuess();
    items.swap(missed);
    run();
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    // Finish combines the parts of a pair and must come after both runs. The points are then taken
    // into scene terms with the job's copied transforms, the same ones the search used.
    job.record = parts[i]->Finish();
    job.record.m_PointOnFirst = Apply(job.ta, job.record.m_PointOnFirst);
    job.record.m_PointOnSecond = Apply(job.tb, job.record.m_PointOnSecond);
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (const Job& job : jobs) m_CollisionMap[job.id] = job.record;
}

void AlignTeethObject::CloseGaps(int jaw) {
  // Works from the middle of the arch outward: all contacts are measured, then the pair at the
  // midline is closed, then each quadrant from position 1 to 7. A tooth moved at one position
  // changes the gap to its distal neighbour, which the next position then closes.
  MouthObject* mouth = Mouth();
  if (!mouth || jaw < 0 || jaw > 2) return;
  std::vector<int> jaws;
  // Jaw 0 gives the upper, 1 the lower and 2 both.
  if (jaw != 1) jaws.push_back(0);
  if (jaw != 0) jaws.push_back(1);
  for (int j : jaws) {
    const std::vector<ToothID>& list = GetToothIDsOfArch(j);
    CalcNeighbourCollisions(std::vector<int>(list.begin(), list.end()));
  }

  for (int j : jaws) {
    if (!mouth->GetArchObject(j)->GetArchExist()) continue;
    const ToothID start = j == 0 ? 8 : 24;
    ToothObject* first = nullptr;
    // Searches from 8 down to 1, or from 24 down to 17, for the first tooth that is present. If 8
    // is pulled out and 7 is there, the midline pair is 7 and its next tooth.
    for (ToothID id = start; id > start - 8; --id) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (tooth && !tooth->GetIsPullOut()) {
        first = tooth;
        break;
      }
    }
    if (!first) continue;
    ToothObject* across = mouth->GetNextTooth(first->GetToothID(), true);
    if (!across) continue;
    const double target = ContactValue(first->GetToothID());
    const ToothCollision record = Measure(first, across);
    const double d = record.m_Distance;
    if (d > target - kContactTolerance && d < target + kContactTolerance) continue;
    // A positive e is a gap wider than the target, a negative one an overlap to open. The signs
    // below take the direction as running from across towards first: first moves along it and
    // across against it to close a gap.
    const double e = d - target;
    const CVector3d dir = record.m_Direction;
    // When the start tooth itself is present it stays as the anchor and only the tooth across
    // moves, by the whole e. Otherwise both share it: with d 0.5 and target 0.1 each moves 0.2, or
    // one moves 0.4 if the other is fixed.
    if (first->GetToothID() == start) {
      if (IsFree(across)) TranslateTooth(across, dir * -e);
    } else {
      if (IsFree(first)) TranslateTooth(first, IsFixed(across) ? dir * e : dir * (e / 2));
      if (IsFree(across)) TranslateTooth(across, IsFixed(first) ? dir * -e : dir * (-e / 2));
    }
    // Stores the contact at the new poses; the runs below read stored records, not fresh
    // measurements.
    CalcToothCollision(first, across);
  }

  // Quadrants 1 and 2 are the upper jaw, 3 and 4 the lower.
  for (int quadrant = 1; quadrant <= 4; ++quadrant) {
    const int j = quadrant <= 2 ? 0 : 1;
    if (std::find(jaws.begin(), jaws.end(), j) == jaws.end()) continue;
    for (int pos = 1; pos <= 7; ++pos) {
      const ToothID id = IdAt(quadrant, pos);
      ToothObject* m = mouth->GetToothObject(id);
      if (!m || m->GetIsPullOut()) continue;
      ToothObject* n = DistalNeighbour(id);
      if (!n) continue;
      // Contact targets and collision records are filed under the smaller id of a pair. In
      // quadrants where numbers fall towards the back, that is the distal tooth and not m.
      const ToothID smaller = std::min(id, n->GetToothID());
      const double target = ContactValue(smaller);
      const bool mFree = IsFree(m), nFree = IsFree(n);
      std::vector<int> moved;
      if (mFree && nFree) {
        // Just the distal tooth moves, so the contact already closed on the mesial side of m is
        // kept. With d 0.3 and target 0, n travels 0.3 towards m.
        const ToothCollision record = Measure(m, n);
        const double d = record.m_Distance;
        if (!(d > target - kContactTolerance && d < target + kContactTolerance))
          TranslateTooth(n, record.m_Direction * -(d - target));
        // Measured again even if n did not move, because m may have moved at the previous
        // position. The pair is passed in ascending order to match the map's key.
        ToothObject* low = smaller == id ? m : n;
        CalcToothCollision(low, low == m ? n : m);
      } else if (!mFree && nFree) {
        // The tooth nearer the midline cannot move, so the free run from n outward is slid along
        // the arch to it.
        MoveTeethToContact(smaller, target, moved);
      } else if (mFree && !nFree) {
        // Up to a fixed lateral the run slides; from a fixed canine outward it turns.
        if (Position(n->GetToothID()) <= 2)
          MoveTeethToContact(smaller, target, moved);
        else
          RotateTeethToContact(smaller, target, moved, true);
      }
      // moved is filled only when a run was moved, so a failed attempt adds nothing to the move
      // record.
      for (int movedId : moved) AddToMoveRecord(movedId);
    }
  }
}

// Virtual entry to a single pass. SettleBite calls the pass directly, so an override of this
// method sees the first pass and not the repeats.
void AlignTeethObject::AdjustTeethContacts(int jaw, bool withIncisors) { AdjustTeethContactsPass(jaw, withIncisors); }

void AlignTeethObject::AdjustTeethContactsPass(int jaw, bool withIncisors) {
  MouthObject* mouth = Mouth();
  if (!mouth || jaw < 0 || jaw > 2) return;
  if (!mouth->GetUpperArchExist() || !mouth->GetLowerArchExist()) return;
  // Depths are read once, so every tooth in the pass is judged by the state before it. The
  // interference is not updated here; callers do that beforehand.
  std::map<ToothID, double> depths;
  mouth->GetTeethDepthInfo(depths);
  auto depthOf = [&](ToothID id) {
    auto found = depths.find(id);
    // A tooth without a depth entry counts as 0, which lies inside the dead band.
    return found == depths.end() ? 0.0 : found->second;
  };
  // Deepest overlap among teeth 6 to 11, as a negative number. It stays 0 when none of them
  // overlaps; values from kNoContactDepth upward mean no contact and are left out.
  double e = 0;
  for (ToothID id = 6; id <= 11; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    const double d = depthOf(id);
    if (d < kNoContactDepth && d <= 0) e = std::min(e, d);
  }
  // A jaw whose opposite has no tooth that can move takes the whole
  // correction, as a single jaw does: nobody takes the other half.
  const auto anyFree = [&](int j) {
    for (ToothID id : GetToothIDsOfArch(j))
      if (IsFree(mouth->GetToothObject(id))) return true;
    return false;
  };
  const bool fullUpper = jaw != 2 || !anyFree(1), fullLower = jaw != 2 || !anyFree(0);
  const bool frontOk = e >= -kOcclusalDeadBand;
  // Gives the signed travel for a tooth: negative takes it out of the opposite jaw, positive
  // towards it. When both jaws can move each takes half, so a depth of -1 gives -0.5 plus the
  // clearance. The 10.0 stands for no move and depends on kOcclusalMoveLimit not being larger.
  auto shift = [&](ToothID id, bool incisor) {
    const double d = depthOf(id);
    const bool full = id <= 16 ? fullUpper : fullLower;
    if (!incisor || frontOk) {
      if (d < -kOcclusalDeadBand || d > kOcclusalDeadBand) return (full ? d : d / 2) + kOcclusalClearance;
      return 10.0;
    }
    // With the front too deep, the incisors all get the same travel, taken from the deepest front
    // tooth and not from their own depths, so they keep their heights relative to one another.
    return (full ? e : e / 2) + kOcclusalClearance;
  };
  if (jaw != 1) {
    // The two jaws use opposite signs of their occlusal normal, so the same sign of h means the
    // same thing for an upper and a lower tooth.
    const CVector3d direction = -OcclusalNormal(0);
    for (ToothID id : GetToothIDsOfArch(0)) {
      const bool incisor = id >= 7 && id <= 10;
      if (incisor && !withIncisors) continue;
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!IsFree(tooth)) continue;
      const double h = shift(id, incisor);
      if (h < kOcclusalMoveLimit) TranslateTooth(tooth, direction * h);
    }
  }
  if (jaw != 0) {
    const CVector3d direction = OcclusalNormal(1);
    for (ToothID id : GetToothIDsOfArch(1)) {
      const bool incisor = id >= 23 && id <= 26;
      if (incisor && !withIncisors) continue;
      ToothObject* tooth = mouth->GetToothObject(id);
      // A lower tooth without contact is left out before its travel is computed, so it does not
      // follow the common incisor travel either.
      if (!IsFree(tooth) || !(depthOf(id) < kNoContactDepth)) continue;
      const double h = shift(id, incisor);
      if (h < kOcclusalMoveLimit) TranslateTooth(tooth, direction * h);
    }
  }
}

bool AlignTeethObject::BiteSettled(int jaw, bool withIncisors, ToothID& deepest, double& depth) const {
  // Mouth is used without a null check: callers come here only after SettleBiteAndCloseGaps has
  // found a mouth and both arches.
  MouthObject* mouth = Mouth();
  mouth->UpdateOcclusalInterference();
  std::map<ToothID, double> depths;
  mouth->GetTeethDepthInfo(depths);
  // Within the band to a hundredth: at its edge a pass moves by nothing.
  deepest = -1;
  // Starting just past the band lets one comparison both filter and find the deepest tooth. When
  // the bite is settled, depth holds this threshold and not the depth of a tooth.
  depth = -kOcclusalDeadBand - 0.01;
  for (const auto& [id, d] : depths) {
    const bool upper = id <= 16;
    // Counts just the teeth a pass could move. A fixed tooth that lies deep would otherwise keep
    // the loop going through all its passes with no effect.
    if ((upper && jaw == 1) || (!upper && jaw == 0) || !IsFree(mouth->GetToothObject(id))) continue;
    const bool incisor = upper ? id >= 7 && id <= 10 : id >= 23 && id <= 26;
    if (incisor && !withIncisors) continue;
    if (d < depth) deepest = id, depth = d;
  }
  return deepest == -1;
}

bool AlignTeethObject::SettleBite(int jaw, bool withIncisors) {
  ToothID deepest = -1;
  double depth = 0;
  // The bite is measured before each pass, so an already settled one costs no movement.
  for (int pass = 0; pass < kBitePasses; ++pass) {
    if (BiteSettled(jaw, withIncisors, deepest, depth)) return true;
    AdjustTeethContactsPass(jaw, withIncisors);
  }
  // The loop ends on a pass, so its result still has to be measured before a warning is justified.
  if (BiteSettled(jaw, withIncisors, deepest, depth)) return true;
  LOG_WARNING(" after ", kBitePasses, " passes tooth ", ToothIDToFDI(deepest), " still lies ", -depth,
              " mm deep in the opposite jaw");
  return false;
}

void AlignTeethObject::SettleBiteAndCloseGaps(int jaw, bool withIncisors) {
  MouthObject* mouth = Mouth();
  // The bite needs both arches. Without them, or with a jaw outside 0 to 2, the bite steps are
  // skipped and the call goes straight to CloseGaps, which does its own checks.
  const bool bite = mouth && jaw >= 0 && jaw <= 2 && mouth->GetUpperArchExist() && mouth->GetLowerArchExist();
  if (bite) {
    mouth->UpdateOcclusalInterference();
    AdjustTeethContacts(jaw, withIncisors);
    // The result is not used: the gaps are closed even if a tooth still lies too deep, and the
    // rounds below try the bite again.
    SettleBite(jaw, withIncisors);
  }
  CloseGaps(jaw);
  // Closing a gap can slide a tooth into the opposite jaw: the bite again,
  // then the gaps, so that the neighbour contacts are the last word. These
  // rounds belong to this one step (the gaps closed by this object's own
  // walk).
  ToothID deepest = -1;
  double depth = 0;
  // Counting starts at 1 because the steps above were the first round, so with kBiteRounds at 3
  // there are at most two more. The test on bite comes first and keeps BiteSettled from running
  // without a mouth.
  for (int round = 1; bite && round < kBiteRounds && !BiteSettled(jaw, withIncisors, deepest, depth); ++round) {
    SettleBite(jaw, withIncisors);
    // The qualified name bypasses virtual dispatch, so an override of CloseGaps is called once per
    // step however many rounds follow.
    AlignTeethObject::CloseGaps(jaw);
  }
}

void AlignTeethObject::CalcFixedTeethOffset(int jaw, vtkSmartPointer<vtkTransform> t) {
  MouthObject* mouth = Mouth();
  if (!t) return;
  // The caller's transform is reset first, so an invalid jaw or a missing mouth leaves the
  // identity and not an old offset.
  t->Identity();
  t->Update();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  double values[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    // Jaw 0 gives quadrants 1 and 2, jaw 1 gives 3 and 4.
    const int quadrant = jaw * 2 + 1 + side;
    for (int pos = 1; pos <= 7; ++pos) {
      ToothObject* tooth = mouth->GetToothObject(IdAt(quadrant, pos));
      if (!IsFree(tooth)) continue;
      ToothObject* distal = DistalNeighbour(tooth->GetToothID());
      if (!distal || !IsFixed(distal)) continue;
      const double d = Measure(tooth, distal).m_Distance;
      // A gap beyond the limit ends the search on this side but keeps a value found nearer the
      // midline. Without a break, the outermost free tooth in front of a fixed one decides.
      if (d > kFixedContactLimit) break;
      values[side] = d;
    }
  }
  // A side with no such pair counts as 0. Values of 0 and 0.3 give no shift, while -0.2 and 0.3
  // give -0.2, a move of 0.2 along positive z.
  const double m = std::min(values[0], values[1]);
  t->PostMultiply();
  t->Translate(0, 0, -m);
  t->Update();
}

// ---------------------------------------------------------------------------
// Runs of teeth moved to a contact.

void AlignTeethObject::MoveTeethAlongArch(const std::vector<int>& ids, double s) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  // One curve and locator per jaw and call.
  vtkSmartPointer<vtkPolyData> curves[2];
  vtkSmartPointer<vtkPointLocator> locators[2];
  // An id listed twice would be moved twice. Teeth without a feature object are passed over and
  // stay where they are.
  for (int id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = tooth ? mouth->GetToothFeatureObject(id) : nullptr;
    if (!feature) continue;
    const int jaw = GetArchTypeOfTooth(id);
    if (jaw != 0 && jaw != 1) continue;
    if (!curves[jaw]) {
      curves[jaw] = mouth->GetArchObject(jaw)->GetDentalArchObject()->GetArchCurve(false);
      locators[jaw] = LocatorOn(curves[jaw]);
    }
    const vtkIdType k = NearestSample(curves[jaw], locators[jaw], feature->GetToothEdgeMiddlePoint());
    if (k < 0) continue;
    // Positive s is distal whichever way the curve was drawn: the tangent is
    // turned away from the curve's middle sample.
    CVector3d tangent = CurveTangent(curves[jaw], k);
    const CVector3d middle(curves[jaw]->GetPoint(curves[jaw]->GetNumberOfPoints() / 2));
    const CVector3d here(curves[jaw]->GetPoint(k));
    double outward = tangent.DotVector(here - middle);
    // At the middle sample the product is zero and gives no side, so the tooth's quadrant decides,
    // with the sense reversed between the jaws.
    if (outward == 0) outward = DistalIsPrevious(id) == (jaw == 0) ? -1 : 1;
    if (outward < 0) tangent = -tangent;
    // Each tooth is shifted along the tangent at its own place, so a run follows the curve instead
    // of moving as one block. The teeth are not turned.
    const CVector3d by = tangent * s;
    vtkTransform* t = tooth->GetCoordinateSystem()->GetTransform();
    // With PostMultiply the shift is applied after the existing pose, that is, along scene axes.
    // Otherwise it would be turned by the tooth's own rotation.
    t->PostMultiply();
    t->Translate(by[0], by[1], by[2]);
    tooth->GetCoordinateSystem()->UpdateTransform();
    if (tooth->GetToothType() != 2) {
      std::lock_guard<std::mutex> lock(m_Mutex);
      auto found = m_CollisionMap.find(id);
      if (found != m_CollisionMap.end()) {
        // The stored points travel with the tooth, but the stored distance does not change.
        // MoveTeethToContact therefore measures its contact again after each step.
        found->second.m_PointOnFirst = found->second.m_PointOnFirst + by;
        found->second.m_PointOnSecond = found->second.m_PointOnSecond + by;
      }
    }
  }
}

void AlignTeethObject::ApplyTransformToTeeth(const std::vector<int>& ids, vtkSmartPointer<vtkTransform> t) {
  MouthObject* mouth = Mouth();
  if (!mouth || !t) return;
  t->Update();
  for (int id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    vtkTransform* own = tooth->GetCoordinateSystem()->GetTransform();
    own->PostMultiply();
    // Applied after each tooth's own pose, so the listed teeth move as one rigid group and keep
    // their contacts with one another.
    own->Concatenate(t->GetMatrix());
    tooth->GetCoordinateSystem()->UpdateTransform();
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_CollisionMap.find(id);
    if (found != m_CollisionMap.end()) {
      found->second.m_PointOnFirst = Apply(t, found->second.m_PointOnFirst);
      found->second.m_PointOnSecond = Apply(t, found->second.m_PointOnSecond);
    }
  }
}

bool AlignTeethObject::MoveTeethToContact(int id, double target, std::vector<int>& moved) {
  MouthObject* mouth = Mouth();
  if (!mouth) return false;
  ToothObject* a = mouth->GetToothObject(id);
  ToothObject* partner = mouth->GetNextTooth(id, true);
  if (!a || !partner) return false;
  const int jaw = GetArchTypeOfTooth(id);
  const std::vector<ToothID>& list = GetToothIDsOfArch(jaw);
  // runA goes from id down through the lower numbers, runB from the number after id upward, and
  // each ends before the first fixed tooth. With id 5 and tooth 3 fixed, runA is 5 and 4. The
  // order of the arch list must be ascending for this to hold.
  std::vector<int> runA, runB;
  auto takeFromFront = [&](std::vector<int>& run) {
    for (ToothID other : list) {
      ToothObject* tooth = mouth->GetToothObject(other);
      if (!tooth || other <= id) continue;
      if (IsFixed(tooth)) break;
      run.push_back(other);
    }
  };
  if (DistalIsPrevious(id)) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      ToothObject* tooth = mouth->GetToothObject(*it);
      if (!tooth || *it > id) continue;
      if (IsFixed(tooth)) break;
      runA.push_back(*it);
    }
    // Elsewhere only the distal side of the contact moves. At position 1 the contact is the
    // midline, both sides lead distally, and both runs may share the correction.
    if (Position(id) == 1) takeFromFront(runB);
  } else {
    takeFromFront(runB);
  }
  if (IsFixed(a)) runA.clear();
  if (IsFixed(partner)) runB.clear();
  if (runA.empty() && runB.empty()) return false;
  const int n = (runA.empty() ? 0 : 1) + (runB.empty() ? 0 : 1);
  // The shift follows the arch and not the line between the closest points, so one step rarely
  // lands exactly on the target. The contact is measured again and corrected up to five times; the
  // first pass starts from the stored record.
  for (int pass = 0; pass < 5; ++pass) {
    const double d = Collision(id).m_Distance;
    if (std::abs(d - target) <= 0.01) break;
    // Positive steps are distal, so a gap gives a negative one. With d 0.4 and target 0, a single
    // run moves by -0.4 and two runs by -0.2 each.
    const double step = (target - d) / n;
    if (!runA.empty()) MoveTeethAlongArch(runA, step);
    if (!runB.empty()) MoveTeethAlongArch(runB, step);
    CalcToothCollision(a, partner);
  }
  // Replaces the caller's list. True means that the runs could be moved, not that the target was
  // reached within the passes.
  moved = runA;
  moved.insert(moved.end(), runB.begin(), runB.end());
  return true;
}

bool AlignTeethObject::RotateTeethToContact(int id, double target, std::vector<int>& moved, bool angleCheck) {
  MouthObject* mouth = Mouth();
  if (!mouth) return false;
  ToothObject* a = mouth->GetToothObject(id);
  ToothObject* partner = mouth->GetNextTooth(id, true);
  if (!a || !partner) return false;
  const int jaw = GetArchTypeOfTooth(id);
  // Limits the turn to the front six teeth, 6 to 11 or 22 to 27, stretched to reach the contact.
  // Id 4 gives 5 to 11, so only runB can fill; id 12 gives 6 to 12, so only runA can; id 8 leaves
  // 6 to 11 with a run on each side.
  int lo = jaw == 0 ? 6 : 22, hi = lo + 5;
  if (id < lo)
    lo = id + 1;
  else
    hi = std::max(hi, id);
  const std::vector<ToothID>& list = GetToothIDsOfArch(jaw);
  bool frontFixed = false;
  std::vector<int> runA, runB;
  // Returns false to end a run at a fixed tooth. Missing, pulled out or out-of-range teeth are
  // passed over without ending it. A fixed tooth at position 1 to 3 is noted because it makes the
  // heading check apply to long runs too.
  auto examine = [&](ToothID other, std::vector<int>& run) {
    ToothObject* tooth = mouth->GetToothObject(other);
    if (!tooth || tooth->GetIsPullOut() || other < lo || other > hi) return true;
    if (IsFixed(tooth)) {
      if (Position(other) <= 3) frontFixed = true;
      return false;
    }
    run.push_back(other);
    return true;
  };
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it <= id && !examine(*it, runA)) break;
  for (ToothID other : list)
    if (other > id && !examine(other, runB)) break;
  if (IsFixed(a)) runA.clear();
  if (IsFixed(partner)) runB.clear();
  if (runA.empty() && runB.empty()) return false;
  const int n = (runA.empty() ? 0 : 1) + (runB.empty() ? 0 : 1);

  // Pivots: the far ends of the runs, from the stored contact points.
  const ToothCollision contact = Collision(id);
  double rA = 0, rB = 0;
  CVector3d farA, farB;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto has = [this](int key) { return m_CollisionMap.count(key) > 0; };
    if (!runA.empty()) {
      ToothObject* before = mouth->GetPreviousTooth(runA.back(), true);
      if (!before || !has(before->GetToothID()) || !has(id)) return false;
      // The record between the run's last tooth and the one before it has its second point on the
      // run's tooth, so the run turns about its own outer contact. For runB the last tooth is the
      // first of its pair, hence m_PointOnFirst there.
      farA = m_CollisionMap[before->GetToothID()].m_PointOnSecond;
      rA = (contact.m_PointOnFirst - farA).Length();
    }
    if (!runB.empty()) {
      if (!has(runB.back()) || !has(id)) return false;
      farB = m_CollisionMap[runB.back()].m_PointOnFirst;
      rB = (farB - contact.m_PointOnSecond).Length();
    }
  }
  // Written as a negated comparison so that a NaN radius is refused along with a tiny one. The
  // radius divides in the angle below.
  if ((!runA.empty() && !(rA > 1e-6)) || (!runB.empty() && !(rB > 1e-6))) return false;

  const CVector3d axis = jaw == 0 ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
  auto transformA = vtkSmartPointer<vtkTransform>::New(), transformB = vtkSmartPointer<vtkTransform>::New();
  transformA->PostMultiply();
  transformB->PostMultiply();
  // The passes turn only the two contact teeth, as a trial. Their starting poses are kept for a
  // failed check and for the final move of the whole runs.
  vtkNew<vtkMatrix4x4> savedA, savedB;
  savedA->DeepCopy(a->GetCoordinateSystem()->GetTransform()->GetMatrix());
  savedB->DeepCopy(partner->GetCoordinateSystem()->GetTransform()->GetMatrix());
  auto restore = [&] {
    a->GetCoordinateSystem()->SetMatrix(savedA);
    a->GetCoordinateSystem()->UpdateTransform();
    partner->GetCoordinateSystem()->SetMatrix(savedB);
    partner->GetCoordinateSystem()->UpdateTransform();
  };
  DentalArchObject* dental = mouth->GetArchObject(jaw)->GetDentalArchObject();
  vtkSmartPointer<vtkPlane> plane = dental->GetArchPlane();
  // Compares the tooth's edge direction, taken to its current pose, with the arch direction at the
  // edge's middle point. Both are projected onto the arch plane when there is one, so tilt out of
  // that plane does not count against the 5 degree limit.
  auto headingOk = [&](ToothObject* tooth) {
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    vtkTransform* t = tooth->GetCoordinateSystem()->GetTransform();
    double e[3], m[3];
    const CVector3d edge = feature->GetToothEdgeDirection(), middle = feature->GetToothEdgeMiddlePoint();
    double ein[3] = {edge[0], edge[1], edge[2]}, min[3] = {middle[0], middle[1], middle[2]};
    t->TransformVector(ein, e);
    t->TransformPoint(min, m);
    CVector3d arch = dental->GetArchDirectionAtPoint(CVector3d(m), false);
    double av[3] = {arch[0], arch[1], arch[2]}, ap[3], ep[3];
    if (plane) {
      plane->ProjectVector(av, ap);
      plane->ProjectVector(e, ep);
    } else {
      std::copy(av, av + 3, ap);
      std::copy(e, e + 3, ep);
    }
    CVector3d archDir(ap);
    if (jaw == 1) archDir = -archDir;
    // A zero-length direction is left as it is, since it cannot be normalised.
    if (archDir.Length() > 0) archDir = archDir.UnitVector();
    return CCommonMethod::AngleOfTwoVector(archDir, CVector3d(ep)) <= 5.0;
  };
  // Moves the pivot to the origin, rotates and moves back. The same step is applied to the tooth
  // and collected in run, so that the rest of the run can later receive the sum of all passes.
  auto turn = [&](ToothObject* tooth, vtkTransform* run, const CVector3d& pivot, double angle) {
    vtkNew<vtkTransform> step;
    step->PostMultiply();
    step->Translate(-pivot[0], -pivot[1], -pivot[2]);
    step->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
    step->Translate(pivot[0], pivot[1], pivot[2]);
    step->Update();
    vtkTransform* own = tooth->GetCoordinateSystem()->GetTransform();
    own->PostMultiply();
    own->Concatenate(step->GetMatrix());
    tooth->GetCoordinateSystem()->UpdateTransform();
    run->Concatenate(step->GetMatrix());
    run->Update();
  };
  for (int pass = 0; pass < 10; ++pass) {
    const double d = Collision(id).m_Distance;
    if (std::abs(d - target) <= 0.01) break;
    const double step = (target - d) / n;
    if (!runA.empty()) {
      // The angle whose arc at radius rA has the length of the step. With rA 20 and a step of 0.5
      // that is 360 * 0.5 / 125.7, about 1.43 degrees. runB takes the opposite sign because it
      // lies on the other side of the contact.
      turn(a, transformA, farA, 360.0 / (rA * 2 * kPi / step));
      // Runs of four or more teeth are exempt from the heading check unless a fixed front tooth
      // was met.
      if (angleCheck && (runA.size() < 4 || frontFixed) && !headingOk(a)) {
        restore();
        return false;
      }
    }
    if (!runB.empty()) {
      turn(partner, transformB, farB, -360.0 / (rB * 2 * kPi / step));
      if (angleCheck && (runB.size() < 4 || frontFixed) && !headingOk(partner)) {
        restore();
        return false;
      }
    }
    CalcToothCollision(a, partner);
  }
  // The contact teeth go back first because they are members of the runs and get the collected
  // transform with the others below. Without this they would be turned twice.
  restore();
  moved = runA;
  moved.insert(moved.end(), runB.begin(), runB.end());
  ApplyTransformToTeeth(runA, transformA);
  ApplyTransformToTeeth(runB, transformB);
  // The passes stored the contact at the turned poses, which the runs' transforms then moved again.
  CalcToothCollision(a, partner);
  return true;
}
