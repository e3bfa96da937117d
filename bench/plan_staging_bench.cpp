// Staging a jaw's plan, as it runs after every edit: GenerateStages for both
// jaws of a 28-tooth case, 60 stages over 6 nodes; beside it the same 1,680
// poses computed directly with Eigen (quaternion slerp plus the translation).
// And the collision table the step display asks for on every fill: 15
// neighbour pairs overlapping at the last of 60 stages; beside it one mesh
// distance of one of the pairs, so that the ratio gives the distance calls
// of a fill.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include <Eigen/Geometry>
#include <vtkNew.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "plan/CollisionInfo.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/TestOutput.h"

namespace {

constexpr int kIntervals = 5;  // 6 nodes

void Place(ToothObject* tooth, vtkTransform* t) { tooth->GetCoordinateSystem()->SetMatrix(t->GetMatrix()); }

// Moves the tooth about its frame origin as it stands.
void MoveTooth(ToothObject* tooth, double degrees, const Eigen::Vector3d& axis, const Eigen::Vector3d& shift) {
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  const CVector3d c = frame->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  vtkNew<vtkTransform> t;
  t->PostMultiply();
  t->Concatenate(frame->GetMatrix());
  t->Translate(-c[0], -c[1], -c[2]);
  t->RotateWXYZ(degrees, axis.x(), axis.y(), axis.z());
  t->Translate(c[0], c[1], c[2]);
  t->Translate(shift.x(), shift.y(), shift.z());
  t->Update();
  Place(tooth, t);
}

struct StagingCase {
  StagingCase() {
    root = molvra::test::MakeTempDir("plan_staging_bench");
    molvra::test::MovementCaseOptions options;
    for (ToothID id = 2; id <= 15; ++id) options.teeth.push_back(id);
    for (ToothID id = 18; id <= 31; ++id) options.teeth.push_back(id);
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      plans[arch] = std::make_unique<TreatmentPlanObject>(arch);
      TreatmentPlanObject& plan = *plans[arch];
      plan.SetData(&data, mouth);
      plan.SetIsLocal(true);
      plan.ResetPlan();
      plan.AddNode();
      for (int k = 0; k < kIntervals; ++k) {
        bool first = true;
        for (ToothID id : plan.GetTeeth()) {
          const Eigen::Vector3d dir = Eigen::Vector3d(unit(random), unit(random), unit(random)).normalized();
          const Eigen::Vector3d axis = Eigen::Vector3d(unit(random), unit(random), unit(random)).normalized();
          // One tooth per interval sets its 12 stages (2.9 mm at 0.25); the others need fewer.
          const double length = first ? 2.9 : 0.5 + 2.0 * std::abs(unit(random));
          const double degrees = first ? 10.0 : 30.0 * std::abs(unit(random));
          MoveTooth(mouth->GetToothObject(id), degrees, axis, dir * length);
          first = false;
        }
        plan.AddNode();
      }
      plan.GenerateStages();
    }
  }
  ~StagingCase() {
    plans[0].reset();
    plans[1].reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  std::unique_ptr<TreatmentPlanObject> plans[2];
};

StagingCase& Staging() {
  static StagingCase c;
  return c;
}

void BM_GenerateStagesBothJaws(benchmark::State& state) {
  StagingCase& c = Staging();
  for (auto _ : state)
    for (auto& plan : c.plans) benchmark::DoNotOptimize(plan->GenerateStages());
  state.counters["stages"] = c.plans[0]->GetStepNum();
  state.counters["poses"] =
      static_cast<double>(c.plans[0]->GetTeeth().size() + c.plans[1]->GetTeeth().size()) * c.plans[0]->GetStepNum();
}
BENCHMARK(BM_GenerateStagesBothJaws)->Unit(benchmark::kMillisecond);

// The same poses straight from the node placements: slerp of the rotation,
// linear centre.
void BM_EigenPosesPeer(benchmark::State& state) {
  StagingCase& c = Staging();
  struct Interval {
    Eigen::Quaterniond q0, q1;
    Eigen::Vector3d t0, t1;
    int n;
  };
  std::vector<Interval> intervals;
  for (auto& plan : c.plans) {
    std::vector<NodeStru> nodes;
    plan->GetNodes(nodes);
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k)
      for (ToothID id : plan->GetTeeth()) {
        Interval iv;
        Eigen::Matrix3d r0, r1;
        vtkMatrix4x4* a = nodes[k].teeth[id].transform->GetMatrix();
        vtkMatrix4x4* b = nodes[k + 1].teeth[id].transform->GetMatrix();
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) {
            r0(i, j) = a->GetElement(i, j);
            r1(i, j) = b->GetElement(i, j);
          }
          iv.t0[i] = a->GetElement(i, 3);
          iv.t1[i] = b->GetElement(i, 3);
        }
        iv.q0 = Eigen::Quaterniond(r0);
        iv.q1 = Eigen::Quaterniond(r1);
        iv.n = nodes[k + 1].step - nodes[k].step;
        intervals.push_back(iv);
      }
  }
  std::vector<Eigen::Isometry3d> poses;
  poses.reserve(2000);
  for (auto _ : state) {
    poses.clear();
    for (const Interval& iv : intervals)
      for (int i = 1; i <= iv.n; ++i) {
        const double s = double(i) / iv.n;
        Eigen::Isometry3d pose = Eigen::Isometry3d::Identity();
        pose.linear() = iv.q0.slerp(s, iv.q1).toRotationMatrix();
        pose.translation() = iv.t0 + s * (iv.t1 - iv.t0);
        poses.push_back(pose);
      }
    benchmark::DoNotOptimize(poses.data());
  }
  state.counters["poses"] = static_cast<double>(poses.size());
}
BENCHMARK(BM_EigenPosesPeer)->Unit(benchmark::kMillisecond);

// Sixteen box teeth of one jaw in a row, 2.5 apart at the start; tooth k
// moves k mm towards the first, so every neighbour pair overlaps by 0.5 at
// the last of 60 stages. Alternate teeth are narrower, so that the overlap
// has a deepest vertex.
struct CollisionCase {
  CollisionCase() {
    root = molvra::test::MakeTempDir("plan_collision_bench");
    molvra::test::MovementCaseOptions options;
    for (ToothID id = 1; id <= 16; ++id) options.teeth.push_back(id);
    options.lower = false;
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    for (ToothID id = 1; id <= 16; ++id) {
      const int k = id - 1;
      vtkNew<vtkTransform> shape;
      shape->Translate(2.5 * k, 0, 0);
      if (k % 2) shape->Scale(1.0, 0.8, 0.8);
      shape->Translate(0, -1, -1);
      vtkNew<vtkTransformPolyDataFilter> filter;
      filter->SetInputData(molvra::test::MakeGridCube(2.0, 20));
      filter->SetTransform(shape);
      filter->Update();
      vtkSmartPointer<vtkPolyData> mesh = filter->GetOutput();
      ToothObject* tooth = mouth->GetToothObject(id);
      tooth->SetToothPolyData(mesh);
      tooth->GetCoordinateSystem()->SetMatrix(nullptr);
    }
    plan.SetData(&data, mouth);
    plan.SetIsLocal(true);
    plan.ResetPlan();
    plan.AddNode();
    for (int node = 1; node <= 5; ++node) {
      for (ToothID id = 2; id <= 16; ++id)
        MoveTooth(mouth->GetToothObject(id), 0.0, Eigen::Vector3d::UnitZ(), Eigen::Vector3d(-(id - 1) / 5.0, 0, 0));
      plan.AddNode();
    }
    plan.GenerateStages();
  }
  ~CollisionCase() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  TreatmentPlanObject plan{kUpperArch};
};

CollisionCase& Collisions() {
  static CollisionCase c;
  return c;
}

// The step display fills the table each time it is shown or its jaw is
// switched, and after every edit of the plan. Range 0: the plan generated
// anew before each fill (nothing kept); 1: one tooth's last key stage moved
// by 0.05 mm before each fill; 2: the plan unchanged since the last fill.
void BM_CollisionInfoFill(benchmark::State& state) {
  CollisionCase& c = Collisions();
  std::vector<NodeStru> nodes;
  c.plan.GetNodes(nodes);
  int entries = 0, k = 0;
  CollisionInfo first;
  c.plan.GetCollisionInfo(&first);
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 0) {
      c.plan.ResetPlan();
      c.plan.SetNodes(nodes);
      c.plan.GenerateStages();
    } else if (state.range(0) == 1) {
      std::vector<NodeStru> moved = nodes;
      moved.back().DeepCopy(nodes.back());
      vtkTransform* t = moved.back().teeth.at(9).transform;
      t->PostMultiply();
      t->Translate(0.05 * (++k % 2), 0, 0);
      t->Update();
      c.plan.SetNodes(moved);
      c.plan.GenerateStages();
    }
    state.ResumeTiming();
    CollisionInfo info;
    c.plan.GetCollisionInfo(&info);
    entries = info.count;
    benchmark::DoNotOptimize(info.items.data());
  }
  c.plan.SetNodes(nodes);
  c.plan.GenerateStages();
  state.counters["stages"] = c.plan.GetStepNum();
  state.counters["pairs"] = entries;
  state.counters["first_pair_depth"] = first.items.empty() ? 0.0 : first.items.front().value;
}
BENCHMARK(BM_CollisionInfoFill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OneMeshDistancePeer(benchmark::State& state) {
  CollisionCase& c = Collisions();
  ToothObject* a = c.mouth->GetToothObject(8);
  ToothObject* b = c.mouth->GetToothObject(9);
  vtkNew<vtkTransform> ta, tb;
  ta->SetMatrix(c.plan.GetToothStageMatrix(8, c.plan.GetStepNum()));
  tb->SetMatrix(c.plan.GetToothStageMatrix(9, c.plan.GetStepNum()));
  double d = 0;
  for (auto _ : state) {
    d = CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), ta, b->GetToothPolyData(), tb).m_Distance;
    benchmark::DoNotOptimize(d);
  }
  state.counters["distance"] = d;
}
BENCHMARK(BM_OneMeshDistancePeer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
