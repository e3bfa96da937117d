// The wizard's FA-point predictors get their model from the settings.
#include <gtest/gtest.h>

#include <QSettings>

#include "IniSetting.h"
#include "predict/Landora.h"
#include "wizard/FaPointModelSetting.h"

namespace {

TEST(FaPointModelSetting, TheSettingChoosesThePredictorsModel) {
  struct Row {
    const char* value;  // nullptr: the key is absent, as in the shipped settings
    const char* backend;
  };
  const Row rows[] = {{nullptr, "heuristic"},
                      {"heuristic", "heuristic"},
                      {"  heuristic ", "heuristic"},
                      {"no-such-graph.pb", "none"},
                      {"/no/such/folder/graph.pb", "none"}};
  for (const Row& row : rows) {
    {
      QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
      if (row.value)
        settings.setValue("Setting/faPointModel", row.value);
      else
        settings.remove("Setting/faPointModel");
    }
    Landora predictor(FaPointModelSetting().c_str());
    EXPECT_EQ(predictor.Backend(), row.backend) << (row.value ? row.value : "(absent)");
  }
}

}  // namespace
