/*
 * Assembles the bytes of a plan file of a chosen version, so that tests can feed a reader old
 * layouts and patch single fields. The appenders of Bytes each add to one string and return the
 * object, which lets a record be chained in file order. Build walks the layout from front to back,
 * lets the version decide which fields exist, and notes the position of each count field just
 * before writing it.
 */
#include "plan/tests/PlanFileBytes.h"

#include <cstring>

namespace plan_test {

Bytes& Bytes::Int(std::int32_t v) {
  for (int k = 0; k < 4; ++k) data.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
  return *this;
}

Bytes& Bytes::Byte(std::uint8_t v) {
  data.push_back(static_cast<char>(v));
  return *this;
}

// The bits are copied into an integer and shifted out lowest byte first, so the file's byte order
// does not depend on the machine.
Bytes& Bytes::Double(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  for (int k = 0; k < 8; ++k) data.push_back(static_cast<char>((bits >> (8 * k)) & 0xff));
  return *this;
}

// Elements go row by row, which puts the translation at indices 3, 7 and 11; one matrix takes 16 *
// 8 = 128 bytes.
Bytes& Bytes::Matrix(double tx, double ty, double tz) {
  const double m[16] = {1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1};
  for (double v : m) Double(v);
  return *this;
}

// The name must fit into 500 bytes: it overwrites as many zeros as it has characters, so "f1"
// leaves 498 zeros behind it, while a longer name would lengthen the field and shift what follows.
Bytes& Bytes::Name(const std::string& name) {
  std::string field(500, '\0');
  field.replace(0, name.size(), name);
  data += field;
  return *this;
}

Bytes& Bytes::Raw(const std::string& bytes) {
  data += bytes;
  return *this;
}

std::string OldPlanFile::Build(std::map<std::string, std::size_t>* offsets) const {
  std::map<std::string, std::size_t> at;
  const int v = version;
  Bytes b;
  b.Int(v);
  if (v >= 2) b.Double(posLevel);
  if (v >= 3) b.Double(degreeLevel);
  if (v >= 7) b.Matrix(1, 2, 3);
  // In version 1 this is offset 4, right after the version; in version 12 it is 4 + 8 + 8 + 128 =
  // 148.
  at["N"] = b.data.size();
  b.Int(2);
  at["T"] = b.data.size();
  b.Int(static_cast<int>(teeth.size()));
  for (int node = 0; node < 2; ++node) {
    b.Int(node * 4);
    for (ToothID id : teeth) {
      b.Int(id);
      if (v >= 2) b.Int(id == 16 ? 1 : 0);
      if (v >= 6) b.Double(0.5).Double(6.0);
      b.Matrix(id == teeth.front() ? shift * node : 0.0);
    }
  }
  at["S"] = b.data.size();
  b.Int(stages);
  at["U"] = b.data.size();
  b.Int(static_cast<int>(teeth.size()));
  for (int s = 0; s < stages; ++s)
    for (ToothID id : teeth) {
      b.Int(id);
      if (v >= 2) b.Int(0);
      b.Matrix(0.1 * s);
    }
  if (v >= 4) {
    for (std::size_t k = 0; k < teeth.size(); ++k) b.Int(static_cast<int>(k)).Int(static_cast<int>(k) + 1);
    at["A"] = b.data.size();
    b.Int(static_cast<int>(attachments.size()));
    for (const OldAttachment& a : attachments) {
      b.Name(a.name).Double(1).Double(2).Double(3).Int(a.tooth).Int(a.install).Int(a.uninstall).Matrix(0, 1, 0);
      if (v >= 5) b.Matrix(0, 0, 1);
      b.Double(4).Double(5).Double(6).Double(7).Double(8).Double(9).Int(11).Int(12);
      if (v >= 12) {
        b.Byte(a.mesh.empty() ? 0 : 1);
        // Taken after the flag byte, and only for the first attachment with a mesh; later ones
        // must not overwrite it.
        if (!a.mesh.empty() && !at.count("mesh")) at["mesh"] = b.data.size();
        b.Raw(a.mesh);
      }
    }
  }
  if (v >= 6) b.Int(0);
  if (v >= 8) {
    at["M"] = b.data.size();
    b.Int(static_cast<int>(ipr.size()));
    for (const auto& [stage, list] : ipr) {
      b.Int(stage);
      if (!at.count("n")) at["n"] = b.data.size();
      b.Int(static_cast<int>(list.size()));
      for (const IPRValueInfo& e : list) b.Int(e.step).Int(e.toothId).Int(e.neighbourToothId).Double(e.value);
    }
  }
  if (v >= 9) b.Int(0);
  if (v >= 11) b.Raw(caps);
  if (offsets) *offsets = at;
  return b.data;
}

}  // namespace plan_test
