#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace molvra::test {

// A small ONNX model written by hand in the protocol-buffer wire format:
// Flatten the {1, 224, 224, 3} input, then Gemm with a {16, 150528} weight
// and a {16} bias. Weight column 0 (the top-left pixel's red) holds `redWeight`
// in every row, the other columns zero, and every bias is `bias`: the sixteen
// outputs are bias + redWeight * red.
class OnnxWriter {
 public:
  static std::string GemmModel(float redWeight, float bias, const std::vector<int64_t>& inputShape = {1, 224, 224, 3},
                               const std::string& firstOp = "Flatten") {
    const int64_t inputs = 224 * 224 * 3;
    std::vector<float> weight(static_cast<std::size_t>(inputs) * 16, 0.f);
    for (int j = 0; j < 16; ++j) weight[static_cast<std::size_t>(j) * inputs] = redWeight;
    std::vector<float> biases(16, bias);

    std::string graph;
    graph += Field(1, Node({"x"}, {"flat"}, firstOp));
    // transB = 1: the weight is stored {16, 150528}, as OpenCV's importer takes it.
    graph +=
        Field(1, Node({"flat", "w", "b"}, {"y"}, "Gemm") + Field(5, Field(1, "transB") + Varint(3, 1) + Varint(20, 2)));
    graph += Field(2, "g");
    graph += Field(5, Tensor("w", {16, inputs}, weight));
    graph += Field(5, Tensor("b", {16}, biases));
    graph += Field(11, ValueInfo("x", inputShape));
    graph += Field(12, ValueInfo("y", {1, 16}));

    std::string model;
    model += Varint(1, 7);                                 // ir_version
    model += Field(8, Field(1, "") + VarintField(2, 11));  // opset 11
    model += Field(7, graph);
    return model;
  }

 private:
  static std::string RawVarint(uint64_t v) {
    std::string out;
    do {
      uint8_t byte = v & 0x7f;
      v >>= 7;
      if (v) byte |= 0x80;
      out.push_back(static_cast<char>(byte));
    } while (v);
    return out;
  }
  static std::string Varint(int field, uint64_t v) {
    return RawVarint(static_cast<uint64_t>(field) << 3) + RawVarint(v);
  }
  static std::string VarintField(int field, uint64_t v) { return Varint(field, v); }
  static std::string Field(int field, const std::string& bytes) {
    return RawVarint((static_cast<uint64_t>(field) << 3) | 2) + RawVarint(bytes.size()) + bytes;
  }
  static std::string Node(const std::vector<std::string>& in, const std::vector<std::string>& out,
                          const std::string& op) {
    std::string node;
    for (const auto& name : in) node += Field(1, name);
    for (const auto& name : out) node += Field(2, name);
    node += Field(3, op + "_node");
    node += Field(4, op);
    return node;
  }
  static std::string Tensor(const std::string& name, const std::vector<int64_t>& dims,
                            const std::vector<float>& values) {
    std::string tensor;
    for (int64_t d : dims) tensor += Varint(1, static_cast<uint64_t>(d));
    tensor += Varint(2, 1);  // float
    tensor += Field(8, name);
    std::string raw(values.size() * 4, '\0');
    std::memcpy(&raw[0], values.data(), raw.size());
    tensor += Field(9, raw);
    return tensor;
  }
  static std::string ValueInfo(const std::string& name, const std::vector<int64_t>& dims) {
    std::string shape;
    for (int64_t d : dims) shape += Field(1, Varint(1, static_cast<uint64_t>(d)));
    const std::string tensorType = Varint(1, 1) + Field(2, shape);
    return Field(1, name) + Field(2, Field(1, tensorType));
  }
};

}  // namespace molvra::test
