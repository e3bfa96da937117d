#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace landora {

// Our own walk of an ONNX ModelProto before OpenCV's importer sees it.
// Accepts the bytes only when
//  - they parse: fields, lengths and varints inside the buffer, at most a
//    few levels deep;
//  - the model holds a graph and no function library, and no tensor keeps
//    its data in an outside file;
//  - every node's op is one of AllowedOnnxOps();
//  - the graph has one input of shape `inputShape` (initializers aside) and
//    one output of `outputValues` values.
bool CheckOnnxModel(const std::string& bytes, const std::vector<int64_t>& inputShape, int64_t outputValues,
                    std::string& error);

// The ops OpenCV's ONNX importer maps to its own layers; nothing that reads
// files, loops or runs code.
const std::vector<std::string>& AllowedOnnxOps();

}  // namespace landora
