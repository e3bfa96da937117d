// The table of plan names to file names, as "fileList.json" keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plan/PlanNameTable.h"
#include "tests/support/TestOutput.h"

namespace {

// Checks the name table on its own, with no plan block around it. Hand-written texts first go
// through Parse, the damaged ones among them. The second test then feeds what Serialize wrote back
// into Parse, and repeats the round trip through a real file with Save and Load, so writer and
// reader have to agree on order, escapes and raw bytes.
TEST(PlanNameTable, TextsGiveTheirTables) {
  // Not valid UTF-8, since 0xB7 cannot begin a character there. The row that uses it expects the
  // same five bytes as the key, neither refused nor converted.
  const std::string gbk = "\xB7\xBD\xB0\xB8\x31";
  struct Row {
    const char* what;
    std::string text;
    PlanNameTable::Table table;
  };
  const std::vector<Row> rows = {
      {"one entry",
       R"({"TreatmentNameToFileName":[{"treatmnetName":"plan1","treatmnetFileName":"treatmentplan0"}]})",
       {{"plan1", "treatmentplan0"}}},
      {"a repeated name keeps the later element",
       R"({"TreatmentNameToFileName":[{"treatmnetName":"p","treatmnetFileName":"treatmentplan0"},)"
       R"({"treatmnetName":"p","treatmnetFileName":"treatmentplan4"}]})",
       {{"p", "treatmentplan4"}}},
      {"GBK bytes",
       "{\"TreatmentNameToFileName\":[{\"treatmnetName\":\"" + gbk + "\",\"treatmnetFileName\":\"treatmentplan1\"}]}",
       {{gbk, "treatmentplan1"}}},
      {"malformed", R"({"TreatmentNameToFileName":[{"treatmnetName":"p",)", {}},
      {"not an object at the root", "[1,2]", {}},
      {"no array", R"({"TreatmentNameToFileName":{}})", {}},
      {"a non-object element is skipped",
       R"({"TreatmentNameToFileName":[7,{"treatmnetName":"p","treatmnetFileName":"treatmentplan2"}]})",
       {{"p", "treatmentplan2"}}},
      {"a path as file name is skipped",
       R"({"TreatmentNameToFileName":[{"treatmnetName":"x","treatmnetFileName":"../../x"},)"
       R"({"treatmnetName":"y","treatmnetFileName":"treatmentplan1/../../y"},)"
       R"({"treatmnetName":"z","treatmnetFileName":"treatmentplan"}]})",
       {}},
      {"missing or non-string members are empty",
       R"({"TreatmentNameToFileName":[{"treatmnetName":3},{"treatmnetFileName":"treatmentplan5"}]})",
       {{"", "treatmentplan5"}}},
      {"empty", "", {}},
  };
  // A text that is unusable as a whole gives an empty table, while a bad element costs only
  // itself: after the 7, "p" is still read.
  for (const Row& r : rows) EXPECT_EQ(PlanNameTable::Parse(r.text), r.table) << r.what;
}

TEST(PlanNameTable, TablesAreWrittenCompactlyInByteOrderAndComeBackUnchanged) {
  EXPECT_EQ(PlanNameTable::Serialize({}), R"({"TreatmentNameToFileName":[]})");
  // Names are ordered by bytes, not by number: "plan10" goes before "plan2" because '1' is less
  // than '2' at the fifth character.
  EXPECT_EQ(PlanNameTable::Serialize({{"plan2", "treatmentplan1"}, {"plan10", "treatmentplan0"}}),
            R"({"TreatmentNameToFileName":[{"treatmnetName":"plan10","treatmnetFileName":"treatmentplan0"},)"
            R"({"treatmnetName":"plan2","treatmnetFileName":"treatmentplan1"}]})");
  // The second name needs JSON escapes for its quotes, backslash and line break; the first must
  // pass through without any.
  const PlanNameTable::Table odd = {{"\xB7\xBD\xB0\xB8\x31", "treatmentplan1"}, {"a \"q\" \\ \n", "treatmentplan2"}};
  const std::string text = PlanNameTable::Serialize(odd);
  EXPECT_NE(text.find("\xB7\xBD\xB0\xB8\x31"), std::string::npos);  // raw bytes, not escapes
  EXPECT_EQ(PlanNameTable::Parse(text), odd);

  const std::string dir = molvra::test::MakeTempDir("nametable");
  ASSERT_TRUE(PlanNameTable::Save(dir + "/fileList.json", odd));
  EXPECT_EQ(PlanNameTable::Load(dir + "/fileList.json"), odd);
  // A missing file reads as an empty table, just as an empty text does.
  EXPECT_TRUE(PlanNameTable::Load(dir + "/missing.json").empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
