/*
 * Encodes protocol-buffer messages as plain strings, from the innermost outwards: a length stands
 * before its payload, so each nested message is finished before its parent takes it in. The
 * attribute functions return encoded values, AddNode wraps them with the name, op and inputs and
 * appends the result to m_bytes, so nodes stand in call order. LinearGridGraph chains such nodes
 * into one matrix product plus bias, and WriteBytesFile puts the bytes on disk.
 */
#include "tests/support/GraphDefWriter.h"

#include <cstdint>
#include <cstring>

#include "core/SafeFileWriter.h"

namespace molvra::test {

namespace {

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
// 0xAC 0x02. Zero still gives one byte.
void Varint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// The wire type sits in the low three bits, so field 5 with type 2 gives 42 (0x2A).
void Key(std::string& out, int field, int wireType) {
  Varint(out, (static_cast<std::uint64_t>(field) << 3) | wireType);
}

void Delimited(std::string& out, int field, const std::string& bytes) {
  Key(out, field, 2);
  Varint(out, bytes.size());
  out += bytes;
}

void VarintField(std::string& out, int field, std::uint64_t value) {
  Key(out, field, 0);
  Varint(out, value);
}

std::string Shape(const std::vector<int>& dims) {
  std::string shape;
  for (int size : dims) {
    std::string dim;
    // Widening through int64 keeps the sign, so a dimension of -1 becomes the ten-byte varint that
    // a protobuf int64 uses.
    VarintField(dim, 1, static_cast<std::uint64_t>(static_cast<std::int64_t>(size)));
    Delimited(shape, 2, dim);
  }
  return shape;
}

// The content is copied as it lies in memory, in the host's byte order; `bytes` counts bytes, not
// elements.
std::string Tensor(int dataType, const std::vector<int>& dims, const void* content, std::size_t bytes) {
  std::string tensor;
  VarintField(tensor, 1, dataType);
  Delimited(tensor, 2, Shape(dims));
  Delimited(tensor, 4, std::string(static_cast<const char*>(content), bytes));
  return tensor;
}

}  // namespace

GraphDefWriter::Attr GraphDefWriter::TypeAttr(const std::string& name, int dataType) {
  std::string value;
  VarintField(value, 6, dataType);
  return {name, value};
}

GraphDefWriter::Attr GraphDefWriter::BoolAttr(const std::string& name, bool on) {
  std::string value;
  VarintField(value, 5, on ? 1 : 0);
  return {name, value};
}

GraphDefWriter::Attr GraphDefWriter::FloatTensorAttr(const std::string& name, const std::vector<int>& shape,
                                                     const std::vector<float>& values) {
  std::string value;
  Delimited(value, 8, Tensor(1, shape, values.data(), values.size() * sizeof(float)));
  return {name, value};
}

GraphDefWriter::Attr GraphDefWriter::IntTensorAttr(const std::string& name, const std::vector<int>& values) {
  // The copy fixes the element size at four bytes, to agree with data type 3.
  std::vector<std::int32_t> ints(values.begin(), values.end());
  std::string value;
  Delimited(value, 8, Tensor(3, {static_cast<int>(ints.size())}, ints.data(), ints.size() * sizeof(std::int32_t)));
  return {name, value};
}

void GraphDefWriter::AddNode(const std::string& name, const std::string& op, const std::vector<std::string>& inputs,
                             const std::vector<Attr>& attrs) {
  std::string node;
  Delimited(node, 1, name);
  Delimited(node, 2, op);
  // Repeated entries keep their order, which is the operand order of the op.
  for (const std::string& input : inputs) Delimited(node, 3, input);
  // A protobuf map is a repeated message with the key in field 1 and the value in field 2.
  for (const Attr& attr : attrs) {
    std::string entry;
    Delimited(entry, 1, attr.name);
    Delimited(entry, 2, attr.value);
    Delimited(node, 5, entry);
  }
  Delimited(m_bytes, 1, node);
}

std::string LinearGridGraph(int n, const std::vector<float>& weights, const std::vector<float>& bias,
                            const std::string& outputName) {
  // The caller supplies cells * 6 weights and six biases: for n = 2, 8 cells and 48 weights.
  const int cells = n * n * n;
  GraphDefWriter graph;
  graph.AddNode("0", "Placeholder", {}, {GraphDefWriter::TypeAttr("dtype", 1)});
  graph.AddNode("flat/shape", "Const", {},
                {GraphDefWriter::TypeAttr("dtype", 3), GraphDefWriter::IntTensorAttr("value", {1, cells})});
  // One row of all voxels lets MatMul give a {1, 6} result.
  graph.AddNode("flat", "Reshape", {"0", "flat/shape"}, {GraphDefWriter::TypeAttr("T", 1)});
  graph.AddNode("weights", "Const", {},
                {GraphDefWriter::TypeAttr("dtype", 1), GraphDefWriter::FloatTensorAttr("value", {cells, 6}, weights)});
  graph.AddNode("MatMul", "MatMul", {"flat", "weights"},
                {GraphDefWriter::TypeAttr("T", 1), GraphDefWriter::BoolAttr("transpose_a", false),
                 GraphDefWriter::BoolAttr("transpose_b", false)});
  graph.AddNode("bias", "Const", {},
                {GraphDefWriter::TypeAttr("dtype", 1), GraphDefWriter::FloatTensorAttr("value", {6}, bias)});
  graph.AddNode(outputName, "Add", {"MatMul", "bias"}, {GraphDefWriter::TypeAttr("T", 1)});
  return graph.Bytes();
}

bool WriteBytesFile(const std::string& path, const std::string& bytes) {
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return writer.Commit();
}

}  // namespace molvra::test
