#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace landora {

// Largest model file any predictor reads.
constexpr std::size_t kMaxModelFileBytes = 256u * 1024u * 1024u;

// Reads at most `limit` bytes of a file. False, with `error` set and `bytes`
// untouched, for a missing or unreadable file or one larger than `limit`.
bool ReadModelFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error);

// Our own walk of a frozen GraphDef (protocol-buffer wire format) before any
// importer sees it. Accepts the bytes only when
//  - they parse as a GraphDef: fields, lengths and varints inside the buffer,
//    no function library;
//  - every node has a name and an op from AllowedGraphOps(), and every input
//    names a node of the graph;
//  - every name in `requiredNodes` is a node.
// The walk reads each byte at most a few times and allocates only the names.
bool CheckGraphDef(const std::string& bytes, const std::vector<std::string>& requiredNodes, std::string& error);

// The ops OpenCV's TensorFlow importer maps to its own layers. No op that
// touches files, queues, variables, resources or runs code is in it.
const std::vector<std::string>& AllowedGraphOps();

}  // namespace landora
