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
#include "arch/AlignTeethObject.h"
#include "arch/DentalArchFB.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/tests/NumbersFixture.h"
#include "design/tests/TwoJawArchFixture.h"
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

class AiAlignBlockTest : public numbers_test::TwoJawArchTest<GapRecorder> {
 protected:
  void SetUp() override {
    SetUpJaws("ai-align-panel", "case_ai_panel", true);
    align = recorder;
    block = dynamic_cast<DentalArchFB*>(manager->GetFunctionBlock(FB_DENTAL_ARCH));
    ASSERT_TRUE(block);
    manager->InitFunctionBlcok(FB_DENTAL_ARCH);
    manager->OpenFunctionBlcok(FB_DENTAL_ARCH);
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

  DentalArchFB* block = nullptr;
  GapRecorder* align = nullptr;
};

}  // namespace ai_align_test
