#pragma once

// A digest of the open case: what the model and the blocks hold (every
// tooth's and jaw's transform, seeds, cutting lines, features, roots, gums,
// attachments, IPR values, caps, pontics, the open plans with their stages)
// and which props are in which renderer. Two digests compare field by field;
// the first difference comes back in words ("tooth 21's transform: ...").
//
//   const CaseDigest before = CaseDigest::Take(*FunctionBlockManager::GetInstance());
//   ... undo, redo ...
//   const std::string d = before.FirstDifference(CaseDigest::Take(*blocks), kCaseSections);
//   EXPECT_EQ(d, "");
#include <string>
#include <utility>
#include <vector>

#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

class FunctionBlockManager;
class vtkPolyData;
class vtkProp;
class vtkRenderer;
class RenderWindowManager;

namespace molvra::test {

enum DigestSection : unsigned {
  kDigestJaws = 1u << 0,          // jaw presence, transforms, scan meshes
  kDigestTeeth = 1u << 1,         // tooth flags, crown and root meshes
  kDigestSeeds = 1u << 2,         // seeds and their cutting lines
  kDigestFeatures = 1u << 3,      // FA points, axes, key points
  kDigestGums = 1u << 4,          // gum meshes
  kDigestAttachments = 1u << 5,   // attachments on teeth
  kDigestIpr = 1u << 6,           // IPR values per jaw and stage
  kDigestCaps = 1u << 7,          // eruption caps
  kDigestPontics = 1u << 8,       // pontic teeth
  kDigestPlans = 1u << 9,         // open plans, their nodes and stages
  kDigestRenderers = 1u << 10,    // which props are in which renderer
  kDigestToothPlaces = 1u << 11,  // tooth transforms and where the teeth show
  kDigestAll = (1u << 12) - 1,
};

// What a case file keeps, read back by the real load.
constexpr unsigned kDigestSavedCase = kDigestJaws | kDigestTeeth | kDigestToothPlaces | kDigestFeatures | kDigestGums;
// Everything the model and the blocks hold, without the renderers.
constexpr unsigned kDigestCaseData = kDigestAll & ~kDigestRenderers;

struct DigestField {
  DigestSection section = kDigestJaws;
  std::string name;             // in words: "tooth 21's transform"
  std::vector<double> numbers;  // compared with a tolerance
  std::string text;             // compared exactly
};

// The view's renderers by name ("main", "mask", "upper view", ...); those
// the view does not have are left out.
std::vector<std::pair<std::string, vtkRenderer*>> NamedRenderers(RenderWindowManager* view);

class CaseDigest {
 public:
  static CaseDigest Take(const FunctionBlockManager& blocks);

  // Empty when the two agree on the sections; else the first difference in
  // words, this digest called `mine` and the other `theirs`.
  std::string FirstDifference(const CaseDigest& other, unsigned sections, const std::string& mine = "before",
                              const std::string& theirs = "after", double tolerance = 1e-6) const;

  const std::vector<DigestField>& Fields() const { return m_fields; }
  // The props that belong to the case (teeth, jaws, gums, seeds,
  // attachments, IPR labels, caps, pontics), whether shown or not: none of
  // them may stay in a renderer once the case is closed.
  const std::vector<vtkWeakPointer<vtkProp>>& CaseProps() const { return m_caseProps; }
  // The case's meshes (scans, crowns, teeth, gums) by name: once the case is
  // closed, nothing may hold them.
  const std::vector<std::pair<std::string, vtkWeakPointer<vtkPolyData>>>& CaseMeshes() const { return m_caseMeshes; }
  // The name the digest gives a prop ("tooth 21", "IPR label of 11/21"),
  // or empty for a prop of no case object.
  std::string NameOf(vtkProp* prop) const;

 private:
  void Add(DigestSection section, std::string name, std::vector<double> numbers, std::string text = std::string());
  void Own(vtkProp* prop, const std::string& name);
  void Own(vtkPolyData* mesh, const std::string& name);

  std::vector<DigestField> m_fields;
  std::vector<vtkWeakPointer<vtkProp>> m_caseProps;
  std::vector<std::pair<vtkProp*, std::string>> m_propNames;
  std::vector<std::pair<std::string, vtkWeakPointer<vtkPolyData>>> m_caseMeshes;
};

}  // namespace molvra::test
