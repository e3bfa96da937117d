#include <gtest/gtest.h>

#include "attachment/AttachmentFB.h"
#include "core/FunctionBlockManager.h"
#include "core/LibraryTables.h"
#include "movement/MoveToothFB.h"

namespace {

TEST(Registry, OneBlockPerTypeAfterLoad) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  EXPECT_EQ(manager, FunctionBlockManager::GetInstance());
  for (int t = 1; t <= 33; ++t) {
    auto type = static_cast<FunctionBlockType>(t);
    AbstractFunctionBlock* block = manager->GetFunctionBlock(type);
    if (t == 26) {
      EXPECT_EQ(block, nullptr);
      continue;
    }
    ASSERT_NE(block, nullptr) << t;
    EXPECT_EQ(block->GetType(), type);
    EXPECT_FALSE(block->GetIsFBOpened());
  }
  EXPECT_EQ(manager->GetFunctionBlock(FB_NONE), nullptr);
  EXPECT_NE(dynamic_cast<MoveToothFB*>(manager->GetFunctionBlock(FB_MOVE_TOOTH)), nullptr);
}

TEST(Registry, LaterRegistrationIsRefused) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  AbstractFunctionBlock* live = manager->GetFunctionBlock(FB_ATTACHMENT);
  auto* fresh = new AttachmentFB;
  manager->RegisterGenerator(fresh);
  EXPECT_EQ(manager->GetFunctionBlock(FB_ATTACHMENT), live);
  delete fresh;
}

TEST(LibraryTables, AttachmentCodes) {
  const auto& codes = AttachmentTypeCodes();
  EXPECT_EQ(codes.size(), 31u);
  EXPECT_EQ(codes.at(0), "a1");
  EXPECT_EQ(codes.at(7), "b4");
  EXPECT_EQ(codes.at(28), "h1");
  EXPECT_EQ(codes.at(30), "h3");
  struct Case {
    const char* code;
    int kind;
  };
  const Case cases[] = {{"h3", 30}, {"a1", 0}, {"g4", 27}, {"H3", -1}, {"h4", -1}, {"", -1}, {"a1 ", -1}};
  for (const auto& c : cases) EXPECT_EQ(AttachmentFB::FromString(c.code), c.kind) << '"' << c.code << '"';
}

TEST(LibraryTables, QuadrantWords) {
  const auto& words = ToothQuadrantWords();
  EXPECT_EQ(words.size(), 33u);
  const std::pair<ToothID, const char*> cases[] = {{0, "N"},      {1, "ONE"},    {8, "ONE"},    {9, "TWO"},
                                                   {16, "TWO"},   {17, "THREE"}, {24, "THREE"}, {25, "FOUR"},
                                                   {32, "FOUR"}};
  for (const auto& c : cases) EXPECT_EQ(words.at(c.first), c.second) << c.first;
}

}  // namespace
