/*
 * Walks the raw protocol-buffer bytes of an ONNX model and decides whether it fits one input shape
 * and one output size. Reader turns a byte range into successive Field views, and a nested message
 * is read by opening another Reader over a field's bytes. CheckOnnxModel finds the graph, has each
 * node and dense initializer checked as it passes, and only collects the declared inputs and
 * outputs. Those are judged after the whole graph is read, because initializers may also be listed
 * as inputs. The first failure ends the walk with its reason in the error text.
 */
#include "predict/runner/OnnxCheck.h"

#include <algorithm>
#include <set>

namespace landora {

namespace {

// One field of a protocol-buffer message.
struct Field {
  uint32_t number = 0;
  int wire = 0;
  uint64_t value = 0;  // varint
  // Points into the buffer being read, so a Field must not outlive it. Next sets this only for
  // wire type 2 and does not clear it otherwise, so test the wire type first.
  const char* data = nullptr;
  std::size_t size = 0;  // length-delimited
};

// Once Next has returned false the position may be in the middle of a field, so the reader has to
// be abandoned.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : m_at(data), m_end(data + size) {}
  bool AtEnd() const { return m_at == m_end; }
  bool Next(Field& field) {
    uint64_t tag = 0;
    // At the end of the bytes this fails like damaged input does, which is why callers ask AtEnd
    // before each Next.
    if (!Varint(tag)) return false;
    // The low three bits are the wire type and the rest the field number: tag byte 0x3a (58) gives
    // field 7 with wire type 2.
    field.number = static_cast<uint32_t>(tag >> 3);
    field.wire = static_cast<int>(tag & 7);
    if (field.number == 0) return false;
    switch (field.wire) {
      case 0:
        return Varint(field.value);
      case 1:
        return Skip(8);
      case 5:
        return Skip(4);
      case 2: {
        uint64_t length = 0;
        // The length is compared with the bytes left before the pointer moves; a huge length added
        // first would carry it out of the buffer.
        if (!Varint(length) || length > static_cast<uint64_t>(m_end - m_at)) return false;
        field.data = m_at;
        field.size = static_cast<std::size_t>(length);
        m_at += length;
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // Seven bits a byte, lowest group first, with the top bit meaning that more follow: 0xAC 0x02
  // gives 44 + (2 << 7) = 300. A tenth byte that still asks for more is refused.
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (m_at == m_end) return false;
      const uint8_t byte = static_cast<uint8_t>(*m_at++);
      v |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
  bool Skip(std::size_t n) {
    if (static_cast<std::size_t>(m_end - m_at) < n) return false;
    m_at += n;
    return true;
  }
  const char* m_at;
  const char* m_end;
};

std::string Text(const Field& f) { return std::string(f.data, f.size); }

// TensorProto: refuses data kept outside (external_data 13, data_location 14).
bool CheckTensor(const Field& tensor, std::string& name, std::string& error) {
  Reader r(tensor.data, tensor.size);
  Field f;
  while (!r.AtEnd()) {
    if (!r.Next(f)) return (error = "Invalid argument: a tensor does not parse", false);
    // Handed back so that the caller can tell weights from real inputs by name.
    if (f.number == 8 && f.wire == 2) name = Text(f);
    if (f.number == 13 || (f.number == 14 && f.value != 0))
      return (error = "Invalid argument: a tensor keeps its data in an outside file", false);
  }
  return true;
}

// ValueInfoProto: the name and the tensor shape's fixed dimensions (-1 for a symbolic one).
bool ReadValueInfo(const Field& info, std::string& name, std::vector<int64_t>& dims) {
  Reader r(info.data, info.size);
  Field f;
  while (!r.AtEnd()) {
    if (!r.Next(f)) return false;
    if (f.number == 1 && f.wire == 2) name = Text(f);
    if (f.number != 2 || f.wire != 2) continue;
    // The shape lies four messages down: type, tensor type, shape, then one message per dimension.
    // Each level skips the fields it does not need but still fails if one of them does not parse.
    Reader type(f.data, f.size);
    Field t;
    while (!type.AtEnd()) {
      if (!type.Next(t)) return false;
      if (t.number != 1 || t.wire != 2) continue;
      Reader tensor(t.data, t.size);
      Field s;
      while (!tensor.AtEnd()) {
        if (!tensor.Next(s)) return false;
        if (s.number != 2 || s.wire != 2) continue;
        Reader shape(s.data, s.size);
        Field d;
        while (!shape.AtEnd()) {
          if (!shape.Next(d)) return false;
          if (d.number != 1 || d.wire != 2) continue;
          Reader dim(d.data, d.size);
          Field v;
          int64_t value = -1;
          while (!dim.AtEnd()) {
            if (!dim.Next(v)) return false;
            if (v.number == 1 && v.wire == 0) value = static_cast<int64_t>(v.value);
          }
          // Unknown dimensions are pushed too, so the rank stays right and a symbolic shape cannot
          // match a fixed one.
          dims.push_back(value);
        }
      }
    }
  }
  return true;
}

// A node that names no op leaves `op` empty, which is not in the list, so it is refused as well.
bool CheckNode(const Field& node, std::string& error) {
  Reader r(node.data, node.size);
  Field f;
  std::string op;
  while (!r.AtEnd()) {
    if (!r.Next(f)) return (error = "Invalid argument: a node does not parse", false);
    if (f.number == 4 && f.wire == 2) op = Text(f);
    // The empty domain is ONNX's standard operator set; in another domain a listed name could
    // stand for a different op.
    if (f.number == 7 && f.wire == 2 && f.size != 0)
      return (error = "Invalid argument: a node of another op domain", false);
  }
  const auto& allowed = AllowedOnnxOps();
  // The name comes from the file and may be very long, so the message quotes at most 64
  // characters.
  if (std::find(allowed.begin(), allowed.end(), op) == allowed.end())
    return (error = "Invalid argument: op not allowed: " + op.substr(0, 64), false);
  return true;
}

}  // namespace

// Built on the first call and shared by reference afterwards. CheckNode searches it linearly, so
// its order does not matter.
const std::vector<std::string>& AllowedOnnxOps() {
  static const std::vector<std::string> ops = {
      "Add",
      "AveragePool",
      "BatchNormalization",
      "Clip",
      "Concat",
      "Constant",
      "Conv",
      "Div",
      "Dropout",
      "Elu",
      "Flatten",
      "Gemm",
      "GlobalAveragePool",
      "Identity",
      "LeakyRelu",
      "MatMul",
      "MaxPool",
      "Mul",
      "Pad",
      "ReduceMean",
      "Relu",
      "Reshape",
      "Sigmoid",
      "Softmax",
      "Sub",
      "Squeeze",
      "Tanh",
      "Transpose",
      "Unsqueeze",
  };
  return ops;
}

// `error` is written only on refusal; after true it still holds whatever the caller had in it.
bool CheckOnnxModel(const std::string& bytes, const std::vector<int64_t>& inputShape, int64_t outputValues,
                    std::string& error) {
  Reader model(bytes.data(), bytes.size());
  Field f, graph;
  bool hasGraph = false;
  while (!model.AtEnd()) {
    if (!model.Next(f)) return (error = "Invalid argument: the model does not parse", false);
    if (f.number == 25) return (error = "Invalid argument: the model holds a function library", false);
    if (f.number == 7 && f.wire == 2) {
      graph = f;
      hasGraph = true;
    }
  }
  if (!hasGraph) return (error = "Invalid argument: the model holds no graph", false);
  Reader r(graph.data, graph.size);
  std::set<std::string> initializers;
  std::vector<Field> inputs, outputs;
  while (!r.AtEnd()) {
    if (!r.Next(f)) return (error = "Invalid argument: the graph does not parse", false);
    if (f.wire != 2) continue;
    if (f.number == 1 && !CheckNode(f, error)) return false;
    if (f.number == 5) {
      std::string name;
      if (!CheckTensor(f, name, error)) return false;
      initializers.insert(name);
    }
    if (f.number == 15) return (error = "Invalid argument: the graph holds sparse initializers", false);
    if (f.number == 11) inputs.push_back(f);
    if (f.number == 12) outputs.push_back(f);
  }
  std::vector<std::vector<int64_t>> inputShapes;
  for (const Field& input : inputs) {
    std::string name;
    std::vector<int64_t> dims;
    if (!ReadValueInfo(input, name, dims)) return (error = "Invalid argument: an input does not parse", false);
    // A model may list its weights as inputs: with inputs "x" and "w" and an initializer "w", only
    // the shape of "x" is kept.
    if (!initializers.count(name)) inputShapes.push_back(dims);
  }
  if (inputShapes.size() != 1 || inputShapes[0] != inputShape)
    return (error = "Invalid argument: the model does not take one input of the picture's shape", false);
  if (outputs.size() != 1) return (error = "Invalid argument: the model does not give one output", false);
  std::string name;
  std::vector<int64_t> dims;
  if (!ReadValueInfo(outputs[0], name, dims)) return (error = "Invalid argument: the output does not parse", false);
  int64_t values = 1;
  // Dimensions {1, 16} give 1, then 16. An unknown or zero dimension makes the product negative,
  // and later ones cannot bring it back: {-1, 16} gives -1, then -16.
  for (int64_t d : dims) values = d > 0 && values <= (int64_t{1} << 40) ? values * d : -1;
  // Without the empty test, an output that declares no shape would count as one value.
  if (dims.empty() || values != outputValues)
    return (error = "Invalid argument: the output does not hold sixteen values", false);
  return true;
}

}  // namespace landora
