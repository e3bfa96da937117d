#pragma once

// The process's dental-arch block open over the two aligned ideal-arch jaws
// (perturbed, so an alignment moves them), in English, with the alignment
// runs and their gap policy noted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IniSetting.h"
#include "ai/AlignTeethObject.h"
#include "arch/DentalArchFB.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/tests/NumbersFixture.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/TestOutput.h"

namespace ai_align_test {

// The real alignment, noting each threaded run and the gap policy it was given.
class GapRecorder : public AlignTeethObject {
 public:
  using AlignTeethObject::AlignTeethObject;
  bool AlignTeethInThreads(int jaw, bool gap) override {
    runs.push_back(gap);
    return AlignTeethObject::AlignTeethInThreads(jaw, gap);
  }
  std::vector<bool> runs;
};

class AiAlignBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(1);
    numbers_test::NumbersView& view = numbers_test::NumbersView::Get();
    manager->SetRenderWindowManager(&view.render);
    manager->SetMolvraData(&data);
    view.render.GetInteractorStyle()->SetFunctionBlockManager(manager);
    root = molvra::test::MakeTempDir("ai-align-panel");
    for (int jaw : {0, 1}) {
      molvra::test::IdealArchOptions options;
      options.jaw = jaw;
      options.perturbed = true;
      if (jaw == 1) options.height = -1.0;
      arches.push_back(molvra::test::BuildIdealArch(options));
    }
    molvra::test::BuildIdealArchCase(data, root, "case_ai_panel", {&arches[0], &arches[1]});
    data.SetAlignTeethObject(std::make_unique<GapRecorder>(&data));
    align = static_cast<GapRecorder*>(data.GetAlignTeethObject());
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = data.GetMouthObject()->GetToothObject(id)) {
        view.render.GetRenderer()->AddActor(tooth->GetToothActor());
        tooth->GetToothActor()->VisibilityOn();
      }
    block = dynamic_cast<DentalArchFB*>(manager->GetFunctionBlock(FB_DENTAL_ARCH));
    ASSERT_TRUE(block);
    manager->InitFunctionBlcok(FB_DENTAL_ARCH);
    manager->OpenFunctionBlcok(FB_DENTAL_ARCH);
  }
  void TearDown() override {
    manager->CloseCaseData();
    numbers_test::NumbersView::Get().render.GetInteractorStyle()->SetFunctionBlockManager(nullptr);
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  bool Locked(int fdi) { return data.GetMouthObject()->GetToothObject(FDIToToothID(fdi))->GetLockState(); }
  // Runs a popup through `run` and answers it with `answer` once it is up.
  static void AnswerPopup(const std::function<void()>& run, std::function<void(QWidget*)> answer) {
    QTimer::singleShot(50, [answer] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_TRUE(popup);
      answer(popup);
    });
    run();
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  std::vector<molvra::test::IdealArch> arches;
  DentalArchFB* block = nullptr;
  GapRecorder* align = nullptr;
  std::string root;
  int m_language = 0;
};

}  // namespace ai_align_test
