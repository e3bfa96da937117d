#pragma once

// The process's block manager over the two ideal-arch jaws (the lower one
// 1 mm down) in the shared test view, in English, every tooth shown, with a
// recording alignment object of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "IniSetting.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/tests/NumbersFixture.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/TestOutput.h"

namespace numbers_test {

// `Recorder` derives from AlignTeethObject.
template <class Recorder>
class TwoJawArchTest : public ::testing::Test {
 protected:
  // `perturbed`: teeth moved off the ideal arch, so an alignment moves them.
  void SetUpJaws(const std::string& folder, const std::string& caseId, bool perturbed) {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(1);
    NumbersView& view = NumbersView::Get();
    manager->SetRenderWindowManager(&view.render);
    manager->SetMolvraData(&data);
    view.render.GetInteractorStyle()->SetFunctionBlockManager(manager);
    root = molvra::test::MakeTempDir(folder);
    for (int jaw : {0, 1}) {
      molvra::test::IdealArchOptions options;
      options.jaw = jaw;
      options.perturbed = perturbed;
      if (jaw == 1) options.height = -1.0;
      arches.push_back(molvra::test::BuildIdealArch(options));
    }
    molvra::test::BuildIdealArchCase(data, root, caseId, {&arches[0], &arches[1]});
    data.SetAlignTeethObject(std::make_unique<Recorder>(&data));
    recorder = static_cast<Recorder*>(data.GetAlignTeethObject());
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = data.GetMouthObject()->GetToothObject(id)) {
        view.render.GetRenderer()->AddActor(tooth->GetToothActor());
        tooth->GetToothActor()->VisibilityOn();
      }
  }
  void TearDown() override {
    manager->CloseCaseData();
    NumbersView::Get().render.GetInteractorStyle()->SetFunctionBlockManager(nullptr);
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  std::vector<molvra::test::IdealArch> arches;
  Recorder* recorder = nullptr;
  std::string root;
  int m_language = 0;
};

}  // namespace numbers_test
