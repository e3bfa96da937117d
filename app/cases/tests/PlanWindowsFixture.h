#pragma once

// The process's plan and print blocks on a synthetic case, for the plan
// windows, which find the blocks through the manager's one instance. Plans
// are made and saved by the real plan block; message boxes are answered by
// the test and recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <string>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "WorkbenchMessageBox.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace plan_windows_test {

struct Message {
  QString title;
  QString content;
  bool withCancel;
};

class PlanWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(Language());
    ActionManager::GetInstance()->UncheckAll();
    manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
    manager->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("planwin");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    options.upper = Upper();
    molvra::test::BuildMovementCase(data, root + "/case", "case_planwin", options);
    mouth = data.GetMouthObject();
    for (ToothID id : GetToothIDsOfArch(kBothArch))
      if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetCoordinateSystem()->ResetTransform();
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ASSERT_NE(plan, nullptr);
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool withCancel) {
      messages.push_back({title, content, withCancel});
      return answer;
    });
  }
  void TearDown() override {
    SetWorkbenchMessageRunner(nullptr);
    manager->CloseCaseData();
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    ActionManager::GetInstance()->UncheckAll();
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  virtual int Language() const { return 1; }
  virtual bool Upper() const { return true; }

  // Moves the jaw's test tooth by mm along x (0.25 mm a stage).
  void Shift(ArchType arch, double mm) {
    CoordinateSystem* frame = mouth->GetToothObject(arch == kUpperArch ? 8 : 24)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + mm);
    frame->SetMatrix(m);
  }
  // A saved plan of the jaw under the name: ceil(mm / 0.25) stages.
  void MakePlan(ArchType arch, const std::string& name, double mm) {
    plan->SetTreatmentPlaneName(name);
    Shift(arch, mm);
    ASSERT_EQ(plan->CreateFinalStateTp(arch), name);
    stages[name] = plan->GetPlanStepNum(arch);
  }
  QStringList Contents() const {
    QStringList out;
    for (const Message& m : messages) out << m.content;
    return out;
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  MouthObject* mouth = nullptr;
  TreatmentPlanFB* plan = nullptr;
  std::string root;
  std::vector<Message> messages;
  std::map<std::string, int> stages;  // of each plan made, as the block counted them
  int answer = 1;

 private:
  int m_language = -1;
};

}  // namespace plan_windows_test
