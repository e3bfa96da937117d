#pragma once

#include <string>
#include <vector>

namespace molvra::test {

// Frozen TensorFlow graphs written by hand in the protocol-buffer wire format,
// so the model tests need neither TensorFlow nor a trained file. Only the
// fields the importers read: GraphDef.node (1); NodeDef name (1), op (2),
// input (3), attr (5); AttrValue type (6), tensor (8), b (5), shape (7);
// TensorProto dtype (1), tensor_shape (2), tensor_content (4).
class GraphDefWriter {
 public:
  // One attribute's encoded AttrValue, for AddNode.
  struct Attr {
    std::string name;
    std::string value;
  };
  static Attr TypeAttr(const std::string& name, int dataType);  // 1 float, 3 int32
  static Attr BoolAttr(const std::string& name, bool value);
  static Attr FloatTensorAttr(const std::string& name, const std::vector<int>& shape, const std::vector<float>& values);
  static Attr IntTensorAttr(const std::string& name, const std::vector<int>& values);

  void AddNode(const std::string& name, const std::string& op, const std::vector<std::string>& inputs,
               const std::vector<Attr>& attrs = {});
  std::string Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// The graph the FA-point tests run: Placeholder "0" of {1, 1, n, n, n},
// Reshape to {1, n^3}, MatMul with a Const of n^3 x 6 weights (row-major:
// weights[v * 6 + k] multiplies voxel v for output k), Add "add_1" with six
// biases. `outputName` renames the last node, for a graph without "add_1".
std::string LinearGridGraph(int n, const std::vector<float>& weights, const std::vector<float>& bias,
                            const std::string& outputName = "add_1");

// Writes bytes to a file through SafeFileWriter; false when it failed.
bool WriteBytesFile(const std::string& path, const std::string& bytes);

}  // namespace molvra::test
