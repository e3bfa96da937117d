/*
 * Checks the process-wide registry that holds one function block per type, and the lookup tables
 * for attachment codes and quadrant words. The blocks are expected to be in place before the first
 * test runs, since no test here loads them. A type keeps the block it got first, and the tests
 * follow who must delete a block that came too late. All registry tests share the one manager, so
 * each has to leave the registered blocks as it found them.
 */
#include <gtest/gtest.h>

#include "ai/AlignParameterFB.h"
#include "movement/AddSproutHatFB.h"
#include "arch/DentalArchFB.h"
#include "attachment/AttachmentFB.h"
#include "attachment/SetIprFB.h"
#include "core/FunctionBlockManager.h"
#include "core/LibraryTables.h"
#include "movement/MoveToothFB.h"
#include "plan/StateCompareFB.h"
#include "plan/TreatmentPlanFB.h"
#include "prepare/RepairModelFB.h"
#include "prepare/SplitTeethFB.h"

namespace {

TEST(Registry, OneBlockPerTypeAfterLoad) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  EXPECT_EQ(manager, FunctionBlockManager::GetInstance());
  for (int t = 1; t <= 33; ++t) {
    auto type = static_cast<FunctionBlockType>(t);
    AbstractFunctionBlock* block = manager->GetFunctionBlock(type);
    // Type 26 lies inside the range but has no block, so the manager answers null for it just as
    // for FB_NONE.
    if (t == 26) {
      EXPECT_EQ(block, nullptr);
      continue;
    }
    // This has to be an ASSERT because the next checks dereference the block.
    ASSERT_NE(block, nullptr) << t;
    EXPECT_EQ(block->GetType(), type);
    EXPECT_FALSE(block->GetIsFBOpened());
  }
  EXPECT_EQ(manager->GetFunctionBlock(FB_NONE), nullptr);
  EXPECT_NE(dynamic_cast<MoveToothFB*>(manager->GetFunctionBlock(FB_MOVE_TOOTH)), nullptr);
}

// The window casts the block of a type to its class before a typed call; a
// type registered with another class would make that cast wrong.
TEST(Registry, TypedBlocksAreTheirClasses) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  struct Case {
    FunctionBlockType type;
    // Lambdas without captures convert to plain function pointers, so one table can test against a
    // different class in each row. A missing block fails too, because dynamic_cast of null yields
    // null.
    bool (*isClass)(AbstractFunctionBlock*);
  };
  const Case cases[] = {
      {FB_REPAIR_MODEL, [](AbstractFunctionBlock* b) { return dynamic_cast<RepairModelFB*>(b) != nullptr; }},
      {FB_SPLIT_TEETH, [](AbstractFunctionBlock* b) { return dynamic_cast<SplitTeethFB*>(b) != nullptr; }},
      {FB_MOVE_TOOTH, [](AbstractFunctionBlock* b) { return dynamic_cast<MoveToothFB*>(b) != nullptr; }},
      {FB_ADD_SPROUT_HAT, [](AbstractFunctionBlock* b) { return dynamic_cast<AddSproutHatFB*>(b) != nullptr; }},
      {FB_TREATMENT_PLAN, [](AbstractFunctionBlock* b) { return dynamic_cast<TreatmentPlanFB*>(b) != nullptr; }},
      {FB_ATTACHMENT, [](AbstractFunctionBlock* b) { return dynamic_cast<AttachmentFB*>(b) != nullptr; }},
      {FB_SET_IPR, [](AbstractFunctionBlock* b) { return dynamic_cast<SetIprFB*>(b) != nullptr; }},
      {FB_STATE_COMPARE, [](AbstractFunctionBlock* b) { return dynamic_cast<StateCompareFB*>(b) != nullptr; }},
      {FB_DENTAL_ARCH, [](AbstractFunctionBlock* b) { return dynamic_cast<DentalArchFB*>(b) != nullptr; }},
      {FB_ALIGN_PARAMETER, [](AbstractFunctionBlock* b) { return dynamic_cast<AlignParameterFB*>(b) != nullptr; }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.isClass(manager->GetFunctionBlock(c.type))) << c.type;
}

TEST(Registry, LaterRegistrationIsRefused) {
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  AbstractFunctionBlock* live = manager->GetFunctionBlock(FB_ATTACHMENT);
  auto* fresh = new AttachmentFB;
  manager->RegisterGenerator(fresh);
  EXPECT_EQ(manager->GetFunctionBlock(FB_ATTACHMENT), live);
  // RegisterGenerator leaves a refused block with its caller, so the test still owns it and must
  // delete it.
  delete fresh;
}

// Every unit that includes a block's header offers a prototype; the refused
// ones must not be lost.
TEST(Registry, RefusedPrototypeIsDeleted) {
  // Claims a type that is already taken, so it is bound to be refused, and reports its own
  // destruction through a flag that lives outside it.
  struct Probe : AbstractFunctionBlock {
    explicit Probe(bool* deleted) : m_deleted(deleted) { m_type = FB_ATTACHMENT; }
    ~Probe() override { *m_deleted = true; }
    void OnFBOpen() override {}
    void OnFBClose() override {}
    bool* m_deleted;
  };
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  AbstractFunctionBlock* live = manager->GetFunctionBlock(FB_ATTACHMENT);
  bool deleted = false;
  // Unlike RegisterGenerator, this call takes ownership: it deletes a refused prototype and
  // returns false, so the probe must not be touched afterwards.
  EXPECT_FALSE(RegisterFunctionBlockPrototype(new Probe(&deleted)));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(manager->GetFunctionBlock(FB_ATTACHMENT), live);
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
  // The lookup matches the whole code exactly: a capital letter, a trailing space or a number past
  // the end of a group gives -1.
  const Case cases[] = {{"h3", 30}, {"a1", 0}, {"g4", 27}, {"H3", -1}, {"h4", -1}, {"", -1}, {"a1 ", -1}};
  for (const auto& c : cases) EXPECT_EQ(AttachmentFB::FromString(c.code), c.kind) << '"' << c.code << '"';
}

TEST(LibraryTables, QuadrantWords) {
  const auto& words = ToothQuadrantWords();
  // There is one entry more than there are teeth, because id 0 has the word "N" of its own.
  EXPECT_EQ(words.size(), 33u);
  const std::pair<ToothID, const char*> cases[] = {{0, "N"},      {1, "ONE"},    {8, "ONE"},   {9, "TWO"},  {16, "TWO"},
                                                   {17, "THREE"}, {24, "THREE"}, {25, "FOUR"}, {32, "FOUR"}};
  for (const auto& c : cases) EXPECT_EQ(words.at(c.first), c.second) << c.first;
}

}  // namespace
