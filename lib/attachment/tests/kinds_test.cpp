// The kind table as the factory gives it to an attachment, and the names
// that pick a kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "attachment/AttachmentA1.h"
#include "attachment/AttachmentF1.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentFactory.h"
#include "attachment/AttachmentH3.h"
#include "attachment/AttachmentOLD.h"

namespace {

// Checks the settings that AttachmentFactory gives each kind, the class of the object it returns
// and the names that select a kind. CreateAttachment writes the limits and rules into the target
// passed to it and returns a separate object, so the table is compared with the target. The
// position of a row in kRows is also its kind number, from 0 for a1 to 30 for h3, so rows must not
// be reordered. The last row, custom, has no number and stands for the defaults used with kind -1.
struct KindRow {
  const char* name;
  double pairs[3][2];
  int color, side, rotation, restriction;
};

// Every kind and the default row, as the kind table lists them.
const KindRow kRows[32] = {
    {"a1", {{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 3, 0},      {"a2", {{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 0, 0},
    {"a3", {{1.99, 3}, {1.99, 3}, {1, 3}}, 0, 0, 1, 0},    {"a4", {{1.99, 3}, {1.99, 3}, {1, 3}}, 0, 0, 1, 0},
    {"b1", {{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 0, 0},      {"b2", {{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 0, 0},
    {"b3", {{1.5, 2.5}, {3, 5}, {0, 10}}, 0, 0, 2, 0},     {"b4", {{1.5, 2.5}, {3, 5}, {0, 10}}, 0, 0, 2, 0},
    {"c1", {{2, 5.5}, {1.49, 3}, {1, 3}}, 0, 0, 2, 0},     {"c2", {{2, 5.5}, {1.49, 3}, {1, 3}}, 0, 0, 1, 0},
    {"c3", {{2.5, 5.5}, {1.5, 3.5}, {1, 3}}, 0, 0, 2, 0},  {"c4", {{2.5, 5.5}, {1.5, 3.5}, {1, 3}}, 0, 0, 2, 0},
    {"d1", {{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 1, 0},      {"d2", {{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 1, 0},
    {"d3", {{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 2, 0},      {"d4", {{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 2, 0},
    {"e1", {{2, 10}, {1.5, 15}, {1, 3}}, 1, 0, 0, 0},      {"e2", {{2, 10}, {1.5, 15}, {1, 3}}, 1, 0, 0, 0},
    {"e3", {{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 0, 0},      {"e4", {{2, 5.5}, {1.5, 3}, {1, 3}}, 0, 0, 0, 0},
    {"f1", {{2, 10}, {1.5, 15}, {1, 3}}, 1, 0, 0, 0},      {"f2", {{2, 5.5}, {1.5, 3}, {1, 3}}, 1, 0, 0, 0},
    {"f3", {{0.5, 10}, {0.5, 10}, {0.5, 10}}, 1, 2, 0, 1}, {"f4", {{3, 5}, {0, 10}, {0, 10}}, 1, 0, 0, 0},
    {"g1", {{0, 4}, {0, 5.5}, {1, 4}}, 0, 0, 0, 0},        {"g2", {{1.5, 3}, {2, 5.5}, {1, 3}}, 0, 0, 0, 0},
    {"g3", {{0, 10}, {0, 5}, {0, 10}}, 1, 0, 0, 0},        {"g4", {{0, 10}, {2, 5}, {0, 10}}, 2, 0, 0, 0},
    {"h1", {{1, 3}, {1, 5.5}, {1, 3}}, 0, 0, 0, 0},        {"h2", {{1, 8}, {1, 7}, {1, 30}}, 0, 0, 0, 0},
    {"h3", {{1, 8}, {1, 16}, {1, 30}}, 0, 0, 0, 0},        {"custom", {{0, 0}, {0, 0}, {0, 0}}, 0, 0, 0, 0},
};

TEST(AttachmentKinds, FactoryGivesEachKindItsRow) {
  for (int row = 0; row < 32; ++row) {
    const KindRow& expected = kRows[row];
    const int kind = AttachmentFB::FromString(expected.name);
    EXPECT_EQ(kind, row < 31 ? row : -1) << expected.name;
    // A new target for each row, so that settings from the kind before cannot hide one the factory
    // failed to write.
    AttachmentObject target;
    AttachmentFactory factory;
    // The returned object belongs to the caller, and the unique_ptr frees it at the end of each
    // pass.
    std::unique_ptr<AttachmentObject> made(factory.CreateAttachment(kind, &target));
    ASSERT_NE(made, nullptr);
    for (int pair = 0; pair < 3; ++pair) {
      // No limit in the table is negative, so -1 shows up as a mismatch if GetSizeLimits leaves an
      // output untouched.
      double minimum = -1, maximum = -1;
      target.GetSizeLimits(pair, minimum, maximum);
      EXPECT_EQ(minimum, expected.pairs[pair][0]) << expected.name << " pair " << pair;
      EXPECT_EQ(maximum, expected.pairs[pair][1]) << expected.name << " pair " << pair;
    }
    EXPECT_EQ(target.GetColor(), expected.color) << expected.name;
    EXPECT_EQ(target.GetSide(), expected.side) << expected.name;
    EXPECT_EQ(target.GetRotationRule(), expected.rotation) << expected.name;
    EXPECT_EQ(target.GetToothRestriction(), expected.restriction) << expected.name;
    // Also holds for the last row, where the target ends up with type -1.
    EXPECT_EQ(target.GetAttachmentType(), kind) << expected.name;
    // Deformable has no column in the table because f1 alone sets it, so the expectation comes
    // from the name.
    EXPECT_EQ(target.GetDeformable(), std::string(expected.name) == "f1") << expected.name;
  }
}

TEST(AttachmentKinds, ReturnedObjectIsOfTheKindsClassAndCarriesNothing) {
  AttachmentFactory factory;
  AttachmentObject target;
  // The four calls can share one target, as this test looks at the returned objects only.
  std::unique_ptr<AttachmentObject> a1(factory.CreateAttachment(0, &target));
  std::unique_ptr<AttachmentObject> f1(factory.CreateAttachment(20, &target));
  std::unique_ptr<AttachmentObject> h3(factory.CreateAttachment(30, &target));
  // 31 is one past the last kind. It still gives an object, of the class AttachmentOLD, rather
  // than null.
  std::unique_ptr<AttachmentObject> other(factory.CreateAttachment(31, &target));
  EXPECT_NE(dynamic_cast<AttachmentA1*>(a1.get()), nullptr);
  EXPECT_NE(dynamic_cast<AttachmentF1*>(f1.get()), nullptr);
  EXPECT_NE(dynamic_cast<AttachmentH3*>(h3.get()), nullptr);
  EXPECT_NE(dynamic_cast<AttachmentOLD*>(other.get()), nullptr);
  // Creating f1 sets the type to 20 and makes the target deformable, while the returned object
  // keeps the type -1 and stays rigid. Code that needs the settings has to read them from the
  // target.
  EXPECT_EQ(f1->GetAttachmentType(), -1);
  EXPECT_FALSE(f1->GetDeformable());
}

TEST(AttachmentKinds, NamesPickKindsExactly) {
  // The whole name has to match, case included: A1, a1 with a trailing blank and the bare a all
  // give -1, as does h4, the name after the last kind.
  const std::pair<const char*, int> cases[] = {{"a1", 0},  {"f1", 20},     {"h3", 30},  {"h4", -1}, {"", -1},
                                               {"A1", -1}, {"custom", -1}, {"a1 ", -1}, {"a", -1}};
  for (const auto& c : cases) EXPECT_EQ(AttachmentFB::FromString(c.first), c.second) << '"' << c.first << '"';
}

TEST(AttachmentKinds, PlacementIsSharedAndStretchAxesFold) {
  AttachmentObject a;
  auto placement = vtkSmartPointer<vtkTransform>::New();
  a.SetPlacementTransform(placement);
  // The translation is made after the transform was handed over. Reading 3 back shows that the
  // attachment holds the same transform and not a copy, so later changes by the caller reach it.
  placement->Translate(1, 2, 3);
  double p[3];
  a.GetPlacementTransform()->GetPosition(p);
  EXPECT_EQ(p[2], 3.0);
  // A null is ignored and the earlier transform stays, so code that reads the placement does not
  // meet a null once one is set.
  a.SetPlacementTransform(nullptr);  // never null
  EXPECT_EQ(a.GetPlacementTransform(), placement);
  a.SetStretchValue(1.5, 0);
  a.SetStretchValue(2.5, 1);
  // Index 7 is out of range for three axes and lands on the third one, so its 3.5 is read back at
  // index 2, while 0 and 1 keep their own values.
  a.SetStretchValue(3.5, 7);
  EXPECT_EQ(a.GetStretchValue(0), 1.5);
  EXPECT_EQ(a.GetStretchValue(1), 2.5);
  EXPECT_EQ(a.GetStretchValue(2), 3.5);
}

}  // namespace
