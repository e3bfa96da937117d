/*
 * Builds alignment cases from ideal arches and measures how the teeth moved. A test calls Build,
 * takes a snapshot with Matrices, runs an alignment step and compares through Changed or Moved.
 * Build may be called again within a test: the former case is closed and a new one is made in the
 * same temporary folder, so pointers and snapshots from before no longer apply.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <vtkMatrix4x4.h>

#include "arch/AlignTeethObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothID.h"
#include "core/ToothObject.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/TestOutput.h"

// A case built from ideal arches, and what the alignment tests read of it.
class AlignCaseTest : public ::testing::Test {
 public:
  void TearDown() override {
    // The data is closed before its folder is deleted. The error code keeps a failed removal from
    // throwing, and root is empty when Build was not called.
    data.CloseData();
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }

  // Upper (and lower) ideal arches, perturbed or not, into a new case.
  void Build(std::vector<molvra::test::IdealArchOptions> jaws) {
    arches.clear();
    for (const auto& options : jaws) arches.push_back(molvra::test::BuildIdealArch(options));
    std::vector<const molvra::test::IdealArch*> list;
    // Safe to point into arches only now that it has stopped growing.
    for (const auto& arch : arches) list.push_back(&arch);
    if (root.empty()) root = molvra::test::MakeTempDir("align");
    if (cases > 0) data.CloseData();
    // The counter gives each case its own name, case_align_1, then case_align_2, and also tells
    // the line above whether there is a case to close.
    molvra::test::BuildIdealArchCase(data, root, "case_align_" + std::to_string(++cases), list);
    align = data.GetAlignTeethObject();
    mouth = data.GetMouthObject();
  }
  static molvra::test::IdealArchOptions Jaw(int jaw, bool perturbed = false) {
    molvra::test::IdealArchOptions options;
    options.jaw = jaw;
    options.perturbed = perturbed;
    if (jaw == 1) options.height = -1.0;
    return options;
  }

  std::vector<ToothID> Present(int jaw) const {
    std::vector<ToothID> out;
    for (ToothID id : GetToothIDsOfArch(jaw))
      if (mouth->GetToothObject(id)) out.push_back(id);
    return out;
  }
  ToothObject* Tooth(int fdi) const { return mouth->GetToothObject(FDIToToothID(fdi)); }
  Eigen::Matrix4d Matrix(ToothID id) const {
    vtkMatrix4x4* m = mouth->GetToothObject(id)->GetCoordinateSystem()->GetTransform()->GetMatrix();
    // An Eigen copy stays as it was when the tooth's transform changes later, which the
    // before-and-after comparisons rely on. The tooth must exist.
    Eigen::Matrix4d out;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out(r, c) = m->GetElement(r, c);
    return out;
  }
  std::map<ToothID, Eigen::Matrix4d> Matrices() const {
    std::map<ToothID, Eigen::Matrix4d> out;
    for (ToothID id = 1; id <= 32; ++id)
      if (mouth->GetToothObject(id)) out[id] = Matrix(id);
    return out;
  }
  // Ids whose matrix differs from before (beyond rounding).
  std::vector<ToothID> Changed(const std::map<ToothID, Eigen::Matrix4d>& before) const {
    std::vector<ToothID> out;
    // A tooth counts as changed only if it fails both the relative and the absolute tolerance.
    // With a translation of 40 mm the matrix norm is about 40, so the relative limit is about
    // 4e-11: a shift of 2e-11 exceeds 1e-12 yet is still taken as rounding.
    for (const auto& entry : before)
      if (!Matrix(entry.first).isApprox(entry.second, 1e-12) &&
          (Matrix(entry.first) - entry.second).cwiseAbs().maxCoeff() > 1e-12)
        out.push_back(entry.first);
    return out;
  }
  bool AllFiniteMatrices() const {
    for (const auto& entry : Matrices())
      if (!entry.second.allFinite()) return false;
    return true;
  }
  // The translation part of the change of a tooth's transform.
  Eigen::Vector3d Moved(ToothID id, const std::map<ToothID, Eigen::Matrix4d>& before) const {
    // Compares the last columns only, so a rotation about a point away from the origin shows up
    // here too. An id not in the snapshot makes at() throw.
    return Matrix(id).block<3, 1>(0, 3) - before.at(id).block<3, 1>(0, 3);
  }

  std::string root;
  int cases = 0;
  MolvraData data;
  std::vector<molvra::test::IdealArch> arches;
  AlignTeethObject* align = nullptr;
  MouthObject* mouth = nullptr;
};
