/*
 * Reads a model file into memory under a size limit and decides from its raw bytes whether it is
 * an acceptable graph. A bounded cursor walks the protocol-buffer fields and collects name, op and
 * inputs of each node. Only after the whole buffer has parsed are the ops, the input references
 * and the required nodes checked, since a node may refer to one that comes later. The first
 * problem ends the work with a message for the caller.
 */
#include "predict/runner/GraphDefCheck.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>

namespace landora {

namespace {

// A read-only cursor over protocol-buffer bytes; every read checks the end.
class WireReader {
 public:
  // Covers the bytes from begin up to but not including end. The reader owns nothing, so the
  // buffer must outlive it and any inner reader made from it.
  WireReader(const unsigned char* begin, const unsigned char* end) : m_pos(begin), m_end(end) {}

  bool AtEnd() const { return m_pos == m_end; }

  // Seven bits per byte, lowest group first, with the high bit set while more follow. Bytes AC 02
  // give 44 + (2 << 7) = 300.
  bool Varint(std::uint64_t& value) {
    value = 0;
    // The shift runs from 0 to 63 in steps of seven, so at most ten bytes are read and the shift
    // stays below the width of the value.
    for (int shift = 0; shift < 64; shift += 7) {
      if (m_pos == m_end) return false;
      const unsigned char byte = *m_pos++;
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;  // more than ten bytes
  }

  // A length-delimited field's bytes.
  bool Bytes(WireReader& inner) {
    std::uint64_t length = 0;
    // The length is compared with the bytes left before it is added to the pointer, so even a huge
    // value cannot move the cursor past the end.
    if (!Varint(length) || length > static_cast<std::uint64_t>(m_end - m_pos)) return false;
    inner = WireReader(m_pos, m_pos + length);
    m_pos += length;
    return true;
  }

  // Steps over a field of no interest while still checking that it fits in the buffer. Wire types
  // 1 and 5 have fixed sizes of eight and four bytes; types 0 and 2 carry their own end.
  bool Skip(int wireType) {
    std::uint64_t ignored = 0;
    WireReader inner(nullptr, nullptr);
    switch (wireType) {
      case 0:
        return Varint(ignored);
      case 1:
        return Advance(8);
      case 2:
        return Bytes(inner);
      case 5:
        return Advance(4);
      default:
        return false;  // groups are not used by GraphDef
    }
  }

  // Copies what lies between the cursor and the end, which is the entire field for a reader just
  // filled by Bytes. Zero bytes inside are kept.
  std::string Text() const { return std::string(reinterpret_cast<const char*>(m_pos), m_end - m_pos); }

 private:
  bool Advance(std::size_t count) {
    if (count > static_cast<std::size_t>(m_end - m_pos)) return false;
    m_pos += count;
    return true;
  }

  const unsigned char* m_pos;
  const unsigned char* m_end;
};

// The parts of a node that the checks need; its other fields are stepped over.
struct Node {
  std::string name;
  std::string op;
  std::vector<std::string> inputs;
};

// Takes the reader by value, so the caller's cursor does not move. A repeated name or op
// overwrites the earlier one, while inputs add up in file order.
bool ParseNode(WireReader reader, Node& node) {
  while (!reader.AtEnd()) {
    std::uint64_t key = 0;
    if (!reader.Varint(key)) return false;
    // The low three bits of a key are the wire type and the rest is the field number: key 0x1A is
    // 26, so field 3 of type 2, an input.
    const std::uint64_t field = key >> 3;
    const int type = static_cast<int>(key & 7);
    // A name or op field with another wire type is skipped like an unknown field; the text then
    // stays empty and CheckGraphDef refuses the node.
    if (type == 2 && field >= 1 && field <= 3) {
      WireReader text(nullptr, nullptr);
      if (!reader.Bytes(text)) return false;
      if (field == 1) node.name = text.Text();
      if (field == 2) node.op = text.Text();
      if (field == 3) node.inputs.push_back(text.Text());
    } else if (!reader.Skip(type)) {
      return false;
    }
  }
  return true;
}

// "name", "name:1" and "^name" all refer to the node "name".
std::string InputNode(const std::string& input) {
  std::string name = !input.empty() && input[0] == '^' ? input.substr(1) : input;
  const auto colon = name.rfind(':');
  // Cuts the suffix only when digits alone follow the last colon: "conv:0" becomes "conv", while
  // "a:b" and "a:" stay whole.
  if (colon != std::string::npos && colon + 1 < name.size() &&
      std::all_of(name.begin() + colon + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    name.resize(colon);
  return name;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. CheckGraphDef compares ops with it exactly, including case.
const std::vector<std::string>& AllowedGraphOps() {
  static const std::vector<std::string> ops = {"Placeholder",
                                               "PlaceholderWithDefault",
                                               "Const",
                                               "Identity",
                                               "IdentityN",
                                               "NoOp",
                                               "Reshape",
                                               "Shape",
                                               "Squeeze",
                                               "ExpandDims",
                                               "Transpose",
                                               "ConcatV2",
                                               "Concat",
                                               "Pack",
                                               "StridedSlice",
                                               "Slice",
                                               "Split",
                                               "Pad",
                                               "MirrorPad",
                                               "MatMul",
                                               "BatchMatMul",
                                               "Add",
                                               "AddV2",
                                               "AddN",
                                               "BiasAdd",
                                               "Sub",
                                               "Mul",
                                               "RealDiv",
                                               "Maximum",
                                               "Minimum",
                                               "Square",
                                               "Conv2D",
                                               "Conv3D",
                                               "DepthwiseConv2dNative",
                                               "Conv2DBackpropInput",
                                               "MaxPool",
                                               "MaxPool3D",
                                               "AvgPool",
                                               "AvgPool3D",
                                               "Mean",
                                               "Sum",
                                               "Max",
                                               "Relu",
                                               "Relu6",
                                               "LeakyRelu",
                                               "Elu",
                                               "Sigmoid",
                                               "Tanh",
                                               "Softmax",
                                               "FusedBatchNorm",
                                               "FusedBatchNormV3",
                                               "Dropout"};
  return ops;
}

bool ReadModelFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Not found: " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  // A failed seek or position query gives -1, which is caught before the size is converted to an
  // unsigned type.
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "Unavailable: cannot read " + path;
    return false;
  }
  // Tested before the allocation, so an oversized file costs no memory. A file of exactly the
  // limit is accepted.
  if (static_cast<std::uint64_t>(size) > limit) {
    error = "Invalid argument: " + path + " is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  in.seekg(0, std::ios::beg);
  std::string content(static_cast<std::size_t>(size), '\0');
  // A read that ends short of the measured size is a failure. An empty file skips the read and
  // succeeds with no bytes; CheckGraphDef then refuses it if any node is required.
  if (size > 0 && !in.read(&content[0], size)) {
    error = "Unavailable: cannot read " + path;
    return false;
  }
  // Swapped in only after the full read, so a failure leaves the caller's string as it was.
  bytes.swap(content);
  return true;
}

// Parses first and judges afterwards: the loop over fields fills the node list, then the passes
// below check ops, inputs and required names. The error is set on each refusal and left alone on
// success.
bool CheckGraphDef(const std::string& bytes, const std::vector<std::string>& requiredNodes, std::string& error) {
  if (bytes.size() > kMaxModelFileBytes) {
    error = "Invalid argument: graph larger than the limit";
    return false;
  }
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  // The cursor points into the caller's string, while the nodes hold copies of their texts.
  WireReader reader(begin, begin + bytes.size());
  std::vector<Node> nodes;
  while (!reader.AtEnd()) {
    std::uint64_t key = 0;
    if (!reader.Varint(key)) {
      error = "Invalid argument: not a GraphDef (broken field key)";
      return false;
    }
    const std::uint64_t field = key >> 3;
    const int type = static_cast<int>(key & 7);
    if (field == 1 && type == 2) {
      WireReader nodeBytes(nullptr, nullptr);
      Node node;
      // The outer cursor is already past the node once Bytes succeeds, so the node is parsed
      // within its own length and cannot read into the next one.
      if (!reader.Bytes(nodeBytes) || !ParseNode(nodeBytes, node)) {
        error = "Invalid argument: not a GraphDef (broken node)";
        return false;
      }
      nodes.push_back(std::move(node));
    } else if (field == 2) {
      // Functions hold nodes of their own that the importer never shows.
      error = "Invalid argument: graphs with a function library are refused";
      return false;
    } else if (field == 0 || !reader.Skip(type)) {
      error = "Invalid argument: not a GraphDef (broken field)";
      return false;
    }
  }
  // All names are gathered before any input is looked up, so the order of nodes in the file does
  // not matter.
  std::set<std::string> names;
  const auto& allowed = AllowedGraphOps();
  for (const Node& node : nodes) {
    if (node.name.empty() || node.op.empty()) {
      error = "Invalid argument: a node without name or op";
      return false;
    }
    if (std::find(allowed.begin(), allowed.end(), node.op) == allowed.end()) {
      error = "Invalid argument: op \"" + node.op + "\" of node \"" + node.name + "\" is not allowed";
      return false;
    }
    names.insert(node.name);
  }
  for (const Node& node : nodes)
    for (const std::string& input : node.inputs)
      if (names.count(InputNode(input)) == 0) {
        error = "Invalid argument: node \"" + node.name + "\" reads the unknown input \"" + input + "\"";
        return false;
      }
  // Also what refuses a graph without nodes, as long as the caller requires at least one.
  for (const std::string& required : requiredNodes)
    if (names.count(required) == 0) {
      error = "Invalid argument: the graph has no node \"" + required + "\"";
      return false;
    }
  return true;
}

}  // namespace landora
