// The registry as stream records and back, and damaged streams.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attachment/AttachmentRecordStream.h"
#include "attachment/tests/AttachmentFixture.h"

using attachment_test::AttachmentTest;

namespace {

// Little-endian values appended by hand, so the tests do not share the
// writer's code.
struct Bytes {
  std::string data;
  Bytes& Int(int32_t v) {
    // The cast to unsigned keeps the shift well defined for negative values, so -1 gives four 0xff
    // bytes. 10001 is 0x2711 and gives 11 27 00 00.
    for (int k = 0; k < 4; ++k) data.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff));
    return *this;
  }
  Bytes& Double(double v) {
    uint64_t bits;
    // Copies the bit pattern, which the loop then emits low byte first whatever the byte order of
    // the host.
    std::memcpy(&bits, &v, 8);
    for (int k = 0; k < 8; ++k) data.push_back(static_cast<char>((bits >> (8 * k)) & 0xff));
    return *this;
  }
  Bytes& Text(const std::string& s) {
    // The prefix counts bytes and no terminator follows: "a2" becomes 02 00 00 00 and then the two
    // letters, six bytes in all.
    Int(static_cast<int32_t>(s.size()));
    data += s;
    return *this;
  }
  Bytes& Matrix(const std::vector<double>& m) {
    for (double v : m) Double(v);
    return *this;
  }
};

std::vector<double> Translation(double x, double y, double z) {
  // Row by row, so the offsets stand at indices 3, 7 and 11, the same order that Elements() is
  // compared in.
  return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}
const std::vector<double> kIdentity = Translation(0, 0, 0);

class AttachmentRecordsTest : public AttachmentTest {
 protected:
  std::string Path() const { return scene.folder + "records.bin"; }

  void Save(const std::string& bytes) { std::ofstream(Path(), std::ios::binary) << bytes; }

  void Read(const std::string& bytes, bool older = false) {
    // The bytes go through a real file because the block reads from an fstream.
    Save(bytes);
    std::fstream in(Path(), std::ios::in | std::ios::binary);
    if (older)
      block->ReadAttachmentDataFromFileUnderVersion4(in);
    else
      block->ReadAttachmentDataFromFile(in);
  }

  std::string Written() {
    {
      // The inner scope closes the stream before the file is opened again; otherwise bytes still
      // in the buffer would be missing from the result.
      std::fstream out(Path(), std::ios::out | std::ios::binary | std::ios::trunc);
      block->WriteAttachmentDataToFile(out);
    }
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Tooth, name and both matrices of every attachment, in registry order.
  struct Row {
    int tooth;
    std::string name;
    std::vector<double> placement, edit;
    bool operator==(const Row& o) const {
      // Exact comparison of doubles: the stream holds their full bits, so a round trip may not
      // change even the last one.
      return tooth == o.tooth && name == o.name && placement == o.placement && edit == o.edit;
    }
  };
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    for (const auto& entry : block->GetWholeAttachmentsOnToothInfoMap())
      for (AttachmentObject* a : entry.second)
        rows.push_back({entry.first, a->GetName(), Elements(a->GetPlacementTransform()->GetMatrix()),
                        Elements(a->GetEditTransform()->GetMatrix())});
    return rows;
  }
};

TEST_F(AttachmentRecordsTest, RoundTripGivesTheSameTeethNamesMatricesAndOrder) {
  ASSERT_GE(AddAt("a2", 8, FAPoint(8)), 0);
  ASSERT_GE(AddAt("c1", 8, FAPoint(8)), 0);
  ASSERT_GE(AddAt("h1", 27, FAPoint(27)), 0);
  // An uneven scale makes the edit matrix differ from identity, so losing it or mixing it up with
  // the placement would show.
  Last(27)->GetEditTransform()->Scale(1.2, 1, 0.9);
  const std::vector<Row> before = Rows();
  const std::string bytes = Written();
  // Emptied first, so that the rows compared below can come from the stream alone.
  block->DeleteAllAttachment();
  ASSERT_EQ(Count(), 0);
  Read(bytes);
  EXPECT_EQ(Rows(), before);
  // A read attachment adheres where its placement puts the shape origin.
  double origin[3] = {0, 0, 0};
  Last(27)->GetPlacementTransform()->TransformPoint(origin, origin);
  EXPECT_EQ(Last(27)->GetAdherePoint(), CVector3d(origin));
  EXPECT_FALSE(Last(27)->IsSelected());
}

TEST_F(AttachmentRecordsTest, EmptyRegistryWritesNothingAndACountOfZeroAddsNothing) {
  // An empty registry gives a stream of no bytes at all, not a count of zero; the reader must
  // still accept the explicit zero.
  EXPECT_TRUE(Written().empty());
  Read(Bytes().Int(0).data);
  EXPECT_EQ(Count(), 0);
}

TEST_F(AttachmentRecordsTest, OlderLayoutReads) {
  Bytes older;
  // This layout has no attachment count per tooth: each record carries its own tooth number, then
  // the name, nine doubles and the two matrices. The nine doubles must be consumed but leave no
  // trace in the rows; the first record gives them the values 0 to 8, so a reader that mistook
  // them for matrix elements would fail.
  older.Int(2);
  older.Int(8).Text("a2");
  for (int k = 0; k < 9; ++k) older.Double(k);
  older.Matrix(Translation(1, 2, 3)).Matrix(kIdentity);
  older.Int(20).Text("b1");
  for (int k = 0; k < 9; ++k) older.Double(0);
  older.Matrix(Translation(-1, 0, 4)).Matrix(kIdentity);
  Read(older.data, true);
  const std::vector<Row> expected = {{8, "a2", Translation(1, 2, 3), kIdentity},
                                     {20, "b1", Translation(-1, 0, 4), kIdentity}};
  EXPECT_EQ(Rows(), expected);
}

TEST_F(AttachmentRecordsTest, DamageStopsTheReadAndKeepsWhatCameBefore) {
  // One complete record without its tooth header: 4 + 2 bytes of name and two matrices of 128
  // bytes, 262 in all.
  const std::string good = Bytes().Text("a2").Matrix(Translation(1, 0, 0)).Matrix(kIdentity).data;
  // Room for the counts, so that the damage itself stops the read.
  const std::string pad(600, '\0');
  std::vector<double> broken = kIdentity;
  // Index 5 is the second diagonal element; a single NaN must be enough to refuse the record.
  broken[5] = NAN;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> teeth;  // the teeth that got an attachment
  };
  // Each stream is the tooth count, then per tooth its number, its attachment count and the
  // records. A bad record ends the read but the one before it stays. A count too large for the
  // bytes left is refused before any of its records is added, so those rows expect no tooth. An
  // unknown name is milder: that record is passed over and the next one is still read.
  const Case cases[] = {
      {"name length 10001", Bytes().Int(2).Int(8).Int(2).data + good + Bytes().Int(10001).data + pad, {8}},
      {"negative name length", Bytes().Int(1).Int(8).Int(2).data + good + Bytes().Int(-1).data + pad, {8}},
      {"tooth 33", Bytes().Int(2).Int(8).Int(1).data + good + Bytes().Int(33).Int(1).data + good, {8}},
      {"count beyond the bytes", Bytes().Int(1).Int(8).Int(1000).data + good, {}},
      {"non-finite matrix",
       Bytes().Int(1).Int(8).Int(2).data + good + Bytes().Text("a2").Matrix(broken).Matrix(kIdentity).data,
       {8}},
      {"tooth count beyond the bytes", Bytes().Int(5).Int(8).Int(1).data + good, {}},
      {"unknown name then a good one",
       Bytes().Int(1).Int(8).Int(2).Text("zz").Matrix(kIdentity).Matrix(kIdentity).data + good,
       {8}},
  };
  for (const Case& c : cases) {
    block->DeleteAllAttachment();
    Read(c.bytes);
    std::vector<int> teeth;
    for (const Row& r : Rows()) teeth.push_back(r.tooth);
    EXPECT_EQ(teeth, c.teeth) << c.what;
  }
}

TEST_F(AttachmentRecordsTest, EveryTruncationAddsCompleteRecordsOnly) {
  ASSERT_GE(AddAt("a2", 8, FAPoint(8)), 0);
  ASSERT_GE(AddAt("b2", 8, FAPoint(8)), 0);
  ASSERT_GE(AddAt("c3", 21, FAPoint(21)), 0);
  const std::vector<Row> all = Rows();
  const std::string bytes = Written();
  // The full length is left out, so even the longest cut lacks the last byte and at least one
  // record must be missing. Cut 0 is the empty file.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    block->DeleteAllAttachment();
    Read(bytes.substr(0, cut));
    const std::vector<Row> read = Rows();
    // Being strictly shorter also keeps all[k] below within its bounds.
    ASSERT_LT(read.size(), all.size()) << cut;
    // What was read must be a prefix of the original rows, with nothing altered, reordered or half
    // filled.
    for (std::size_t k = 0; k < read.size(); ++k) EXPECT_TRUE(read[k] == all[k]) << cut << " " << k;
  }
}

TEST_F(AttachmentRecordsTest, AToothNamedInTheStreamLosesItsAttachmentsThroughThePlan) {
  ASSERT_GE(AddAt("a2", 8, FAPoint(8)), 0);
  ASSERT_GE(AddAt("a2", 9, FAPoint(9)), 0);
  AttachmentObject* old = Last(8);
  vtkSmartPointer<vtkActor> actor = old->GetActor();  // kept alive: its address is not reused
  plan->RecordAttaStep(8, true);
  plan->RecordAttaStep(9, true);
  ASSERT_EQ(PlanRecords(8), 1);
  // The stream names tooth 8 only, so tooth 9 serves as the control.
  Read(Bytes().Int(1).Int(8).Int(1).Text("h2").Matrix(Translation(0, 1, 0)).Matrix(kIdentity).data);
  // The plan lost the old attachment's record only.
  EXPECT_EQ(PlanRecords(8), 0);
  EXPECT_EQ(PlanRecords(9), 1);
  EXPECT_FALSE(scene.Renderer()->GetActors()->IsItemPresent(actor));
  ASSERT_EQ(block->GetAttachmentListWithGivenToothID(8).size(), 1u);
  EXPECT_EQ(Last(8)->GetName(), "h2");
  EXPECT_EQ(block->GetAttachmentListWithGivenToothID(9).size(), 1u);
}

}  // namespace
