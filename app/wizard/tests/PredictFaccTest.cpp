// The FA-point step's prediction on a generated case with the real features
// block and the heuristic model: which teeth it predicts, and when it runs.
#include <gtest/gtest.h>

#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <string>

#include "anatomy/ToothFeaturesFB.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "net/tests/CaseServerFixture.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "wizard/GenerateFACCStateView.h"
#include "wizard/StateViewManager.h"

namespace {

// Starts from a generated case whose upper features are deleted, so no upper tooth has an axis.
// The current step is 7 and the upper jaw is updated to 6, the state in which the prediction is
// due.
class PredictFaccTest : public ::testing::Test {
 protected:
  void SetUp() override {
    molvra::test::BuildSyntheticCase(m_data, molvra::test::MakeTempDir("predict-facc") + "/P1", "P1");
    m_features = new ToothFeaturesFB;
    m_blocks.RegisterGenerator(m_features);
    m_features->SetMolvraData(&m_data);
    m_features->SetFunctionBlockManager(&m_blocks);
    m_blocks.SetMolvraData(&m_data);
    m_features->DeleteFeature(kUpperArch);
    m_blocks.SetOperateStep(7);
    m_blocks.SetUpdatedOperateStep(kUpperArch, 6);
  }
  GenerateFACCStateView* UpperFacc() { return static_cast<GenerateFACCStateView*>(m_views.GetStateView(6)); }
  // Adds one for each of the upper teeth, 1 to 16, that has a long axis.
  int UpperTeethWithAxes() const {
    int n = 0;
    for (ToothID id = 1; id <= 16; ++id) n += m_features->IsToothLongAxisExist(id);
    return n;
  }

  MolvraData m_data;
  FunctionBlockManager m_blocks;
  // Declared after the block manager it points to, so it is built later and destroyed earlier.
  StateViewManager m_views{&m_blocks};
  ToothFeaturesFB* m_features = nullptr;
};

// The case's upper teeth are 3 to 14.
TEST_F(PredictFaccTest, PredictsTeethWithoutAxesOnceAndSkipsTinyCrowns) {
  vtkSmartPointer<vtkPolyData> crown = m_features->GetToothCrownPd(5);
  ASSERT_NE(crown, nullptr);
  // Nine points are copied out first, because Initialize empties the mesh. The crown is changed in
  // place, so the block sees the tiny one: of the 12 teeth from 3 to 14, 11 remain to be
  // predicted.
  auto nine = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 9; ++i) nine->InsertNextPoint(crown->GetPoint(i));
  crown->Initialize();
  crown->SetPoints(nine);
  m_features->SetIsAiSuccess(false);
  {
    LogCapture log;
    UpperFacc()->PredictFACC();
    EXPECT_TRUE(log.Contains("jaw 0: 11 teeth predicted")) << log.Text().toStdString();
  }
  EXPECT_EQ(UpperTeethWithAxes(), 11);
  EXPECT_FALSE(m_features->IsToothLongAxisExist(5));
  EXPECT_TRUE(m_features->GetIsAiSuccess());
  EXPECT_FALSE(m_features->IsCompleteUpperFACC());
  LogCapture again;
  UpperFacc()->PredictFACC();
  // The 11 teeth now have axes and tooth 5 is still too small, so nothing is left to predict.
  EXPECT_TRUE(again.Contains("jaw 0: 0 teeth predicted"));
}

TEST_F(PredictFaccTest, NothingRunsWhenTheJawIsAlreadyUpdatedToThisStep) {
  // Covers a jaw updated exactly to this step and one beyond it.
  for (int updated : {7, 8}) {
    SCOPED_TRACE(updated);
    m_blocks.SetUpdatedOperateStep(kUpperArch, updated);
    // Both flag values are tried, so a run that set the flag either way would show in one of them.
    for (bool flag : {true, false}) {
      m_features->SetIsAiSuccess(flag);
      LogCapture log;
      UpperFacc()->PredictFACC();
      EXPECT_FALSE(log.Contains("PredictFACC"));
      EXPECT_EQ(m_features->GetIsAiSuccess(), flag);
      EXPECT_EQ(UpperTeethWithAxes(), 0);
    }
  }
}

}  // namespace
