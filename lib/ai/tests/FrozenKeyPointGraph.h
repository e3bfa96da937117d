#pragma once

#include <string>
#include <vector>

#include "ai/KeyPointPredictor.h"
#include "tests/support/GraphDefWriter.h"

namespace molvra::test {

// The frozen-graph twin of OnnxWriter::GemmModel for the up12 slot: the
// picture flattened, times a {150528, 16} weight whose row 0 (the top-left
// pixel's red) holds `redWeight`, plus `bias`; the last node carries the
// output name the models answer on. `firstOp` replaces the Reshape;
// `outputs` other than 16 makes a graph of the wrong output.
inline std::string FrozenKeyPointGraph(float redWeight, float bias, const std::string& firstOp = "Reshape",
                                       int outputs = 16) {
  const int values = 224 * 224 * 3;
  std::vector<float> weights(static_cast<std::size_t>(values) * outputs, 0.f);
  for (int k = 0; k < outputs; ++k) weights[k] = redWeight;
  GraphDefWriter graph;
  graph.AddNode(KeyPointPredictor::InputOperation(0), "Placeholder", {}, {GraphDefWriter::TypeAttr("dtype", 1)});
  graph.AddNode("flat/shape", "Const", {},
                {GraphDefWriter::TypeAttr("dtype", 3), GraphDefWriter::IntTensorAttr("value", {1, values})});
  graph.AddNode("flat", firstOp, {KeyPointPredictor::InputOperation(0), "flat/shape"},
                {GraphDefWriter::TypeAttr("T", 1)});
  graph.AddNode(
      "weights", "Const", {},
      {GraphDefWriter::TypeAttr("dtype", 1), GraphDefWriter::FloatTensorAttr("value", {values, outputs}, weights)});
  graph.AddNode("MatMul", "MatMul", {"flat", "weights"},
                {GraphDefWriter::TypeAttr("T", 1), GraphDefWriter::BoolAttr("transpose_a", false),
                 GraphDefWriter::BoolAttr("transpose_b", false)});
  graph.AddNode("bias", "Const", {},
                {GraphDefWriter::TypeAttr("dtype", 1),
                 GraphDefWriter::FloatTensorAttr("value", {outputs}, std::vector<float>(outputs, bias))});
  graph.AddNode("StatefulPartitionedCall", "Add", {"MatMul", "bias"}, {GraphDefWriter::TypeAttr("T", 1)});
  return graph.Bytes();
}

}  // namespace molvra::test
