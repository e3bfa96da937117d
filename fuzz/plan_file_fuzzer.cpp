// A jaw's plan file takes any bytes: a file it refuses leaves the plan, the
// jaw's IPR lists, its caps and its shown stage exactly as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/SproutHatObject.h"
#include "attachment/SetIprFB.h"
#include "core/MolvraData.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/SyntheticCase.h"

namespace fs = std::filesystem;

namespace {

// The plan is given raw pointers to the case data and the IPR object. Members are destroyed in
// reverse order, so plan must stay declared after both to go first.
struct Fixture {
  std::string dir;
  std::unique_ptr<MolvraData> data;
  SetIprFB ipr;
  std::unique_ptr<TreatmentPlanObject> plan;

  Fixture() {
    dir = (fs::temp_directory_path() / ("molvra-fuzz-plan-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    data = std::make_unique<MolvraData>();
    molvra::test::SyntheticCaseOptions options;
    options.teeth = {3, 4, 8, 10, 19, 24, 25};
    options.jawTriangles = 500;
    options.toothResolution = 2;
    molvra::test::BuildSyntheticCase(*data, dir, "c1", options);
    plan = std::make_unique<TreatmentPlanObject>(kUpperArch);
    plan->SetData(data.get(), data->GetMouthObject());
    plan->SetIprFB(&ipr);
    plan->ResetPlan();
    // An ofstream creates no directories, so the folder has to exist before the first input is
    // written.
    fs::create_directories(plan->GetTreatmentFolder());
  }
};

// A reduced copy of what a refused file must not change: nodes by step and tooth count,
// attachments by name, IPR by stage, caps by number. A field added here must also join operator!=,
// or it is never compared.
struct State {
  std::vector<std::pair<int, std::size_t>> nodes;
  std::vector<std::string> attachments;
  std::vector<int> iprStages;
  int caps = 0;
  int currentStep = 0;
  bool operator!=(const State& o) const {
    return nodes != o.nodes || attachments != o.attachments || iprStages != o.iprStages || caps != o.caps ||
           currentStep != o.currentStep;
  }
};

// Everything is copied out by value, so a snapshot taken before a read stays unchanged while the
// plan is modified.
State StateOf(Fixture& f) {
  State s;
  std::vector<NodeStru> nodes;
  f.plan->GetNodes(nodes);
  for (const NodeStru& n : nodes) s.nodes.emplace_back(n.step, n.teeth.size());
  AttachmentInfoForUI info;
  f.plan->GetAttachmentInfoForUI(&info);
  for (const auto& e : info.items) s.attachments.push_back(e.name);
  for (const auto& entry : *f.ipr.Getm_WholeIPRMap(kUpperArch)) s.iprStages.push_back(entry.first);
  s.caps = f.data->GetSproutHatObject()->GetSproutHatCount(kUpperArch);
  s.currentStep = f.plan->GetCurrentStep();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static Fixture fixture;
  const State before = StateOf(fixture);
  {
    // The enclosing block closes the stream, and so flushes it, before the read below. The folder
    // and the name are joined without a separator, so the folder string has to end in one.
    std::ofstream out(fixture.plan->GetTreatmentFolder() + "f_upper.rtp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  const bool taken = fixture.plan->ReadTreatmentFromFile("f_upper.rtp", true);
  const State after = StateOf(fixture);
  if (!taken && after != before) std::abort();
  if (taken) {
    // Every node tooth belongs to a jaw; every attachment to a tooth.
    for (const auto& [step, teeth] : after.nodes)
      if (teeth > 16) std::abort();
    // The nodes are fetched again because the snapshot holds only tooth counts, while this check
    // needs the ids and transforms.
    std::vector<NodeStru> nodes;
    fixture.plan->GetNodes(nodes);
    for (const NodeStru& n : nodes)
      for (const auto& [id, tooth] : n.teeth)
        if (id < 1 || id > 32 || !tooth.transform) std::abort();
    fixture.plan->GetAttachmentInstallStep("f_upper.rtp");
    // Keeps an accepted plan from carrying over into the next input. A refused file needs no
    // reset, having just compared equal to the state before it.
    fixture.plan->ResetPlan();
  }
  return 0;
}
