// Our own walk of a model file before any importer reads it.
#include <gtest/gtest.h>

#include "predict/runner/GraphDefCheck.h"
#include "tests/support/GraphDefWriter.h"
#include "tests/support/TestOutput.h"

namespace {

using molvra::test::GraphDefWriter;

// A small valid graph that the tests then damage or extend. Extra nodes are serialized on their
// own and appended as bytes, which works because joined protocol-buffer messages merge and their
// repeated fields add up.
std::string Graph(const std::vector<std::pair<std::string, std::vector<std::string>>>& extra = {},
                  const std::string& op = "Add") {
  GraphDefWriter graph;
  graph.AddNode("0", "Placeholder", {}, {GraphDefWriter::TypeAttr("dtype", 1)});
  graph.AddNode("b", "Const", {}, {GraphDefWriter::FloatTensorAttr("value", {1}, {2.0f})});
  // "b:0" means output 0 of b and "^b" a control dependency, so the valid graph covers all three
  // ways to write an input.
  graph.AddNode("add_1", op, {"0", "b:0", "^b"});
  std::string bytes = graph.Bytes();
  for (const auto& [name, inputs] : extra) {
    GraphDefWriter more;
    more.AddNode(name, "Identity", inputs);
    bytes += more.Bytes();
  }
  return bytes;
}

std::string OnlyPlaceholder(const std::string& name) {
  GraphDefWriter graph;
  graph.AddNode(name, "Placeholder", {});
  return graph.Bytes();
}

// The undamaged graph has to pass first; otherwise the rows could fail for a reason they share.
TEST(GraphDefCheck, DamageTable) {
  const std::string good = Graph();
  std::string error;
  ASSERT_TRUE(landora::CheckGraphDef(good, {"0", "add_1"}, error)) << error;
  struct Row {
    const char* what;
    std::string bytes;
  };
  // Strings with a zero byte are given their length, since a plain literal would end there. In the
  // row without an op, 0x0a 0x03 opens a three-byte node that holds only the name "q".
  const Row rows[] = {
      {"node length past the end", good.substr(0, good.size() - 3)},
      {"endless varint", std::string("\x0a") + std::string(11, '\xff')},
      {"group wire type", std::string("\x0b\x0c")},
      {"field number 0", std::string("\x02\x00", 2)},
      {"function library", good + std::string("\x12\x00", 2)},
      {"unknown input", Graph({{"x", {"nowhere"}}})},
      {"file op", Graph({}, "WriteFile")},
      {"script op", Graph({}, "PyFunc")},
      {"node without op", good + std::string("\x0a\x03\x0a\x01q")},
      {"required node missing", OnlyPlaceholder("z")},
  };
  for (const Row& row : rows) {
    // Cleared so that each row has to write its own reason.
    error.clear();
    EXPECT_FALSE(landora::CheckGraphDef(row.bytes, {"0", "add_1"}, error)) << row.what;
    EXPECT_FALSE(error.empty()) << row.what;
  }
  // The required names are the caller's: another predictor asks for others.
  EXPECT_FALSE(landora::CheckGraphDef(good, {"input", "output"}, error));
  // Only "y" is required here, and its input "add_1:0" must resolve to a node from the first part
  // of the bytes.
  EXPECT_TRUE(landora::CheckGraphDef(Graph({{"y", {"add_1:0"}}}), {"y"}, error)) << error;
}

// The limit is inclusive: a file of 1000 bytes is refused at 999 and read at 1000. A refusal, for
// size or for a file that is not there, leaves `bytes` alone.
TEST(GraphDefCheck, ModelFilesAreReadUpToTheirLimit) {
  const std::string path = molvra::test::MakeTempDir("graph-check") + "/g.pb";
  ASSERT_TRUE(molvra::test::WriteBytesFile(path, std::string(1000, 'x')));
  std::string bytes = "unchanged", error;
  EXPECT_FALSE(landora::ReadModelFile(path, 999, bytes, error));
  EXPECT_EQ(bytes, "unchanged");
  EXPECT_FALSE(landora::ReadModelFile(path + ".none", 5000, bytes, error));
  EXPECT_EQ(bytes, "unchanged");
  EXPECT_TRUE(landora::ReadModelFile(path, 1000, bytes, error));
  EXPECT_EQ(bytes.size(), 1000u);
}

}  // namespace
