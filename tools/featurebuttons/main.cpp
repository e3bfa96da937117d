// molvra-feature-buttons <program folder>: writes the three buttons of the
// tooth feature tool beside the program, "featureButton/Clockwise.stl",
// "Counterclockwise.stl" and "X.stl": small flat plates (0.5 thick) shaped as
// a turning arrow each way and a cross, in binary STL. The build runs it, so
// no mesh files are kept in the sources.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/SafeFileWriter.h"

namespace fs = std::filesystem;

namespace {

using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;
constexpr float kThickness = 0.5f;

// A closed plate over the outline pieces: every quad (a, b, c, d) of the
// top face, its copy below and the side walls of its outer edges.
class Plate {
 public:
  // Corners in either turning order: the top face is made to face +z.
  void Quad(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    const float area = (ax * by - bx * ay) + (bx * cy - cx * by) + (cx * dy - dx * cy) + (dx * ay - ax * dy);
    if (area < 0) {
      std::swap(bx, dx);
      std::swap(by, dy);
    }
    const Point top[4] = {{ax, ay, kThickness}, {bx, by, kThickness}, {cx, cy, kThickness}, {dx, dy, kThickness}};
    Point bottom[4];
    for (int i = 0; i < 4; ++i) bottom[i] = {top[i][0], top[i][1], 0.0f};
    m_triangles.push_back({top[0], top[1], top[2]});
    m_triangles.push_back({top[0], top[2], top[3]});
    m_triangles.push_back({bottom[0], bottom[2], bottom[1]});
    m_triangles.push_back({bottom[0], bottom[3], bottom[2]});
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      m_triangles.push_back({bottom[i], bottom[j], top[j]});
      m_triangles.push_back({bottom[i], top[j], top[i]});
    }
  }
  const std::vector<Triangle>& Triangles() const { return m_triangles; }

 private:
  std::vector<Triangle> m_triangles;
};

// A three-quarter ring with an arrow head at its end; mirrored for the
// other turning sense.
Plate TurningArrow(bool clockwise) {
  Plate plate;
  const float inner = 3.0f, outer = 4.0f, sign = clockwise ? -1.0f : 1.0f;
  const int steps = 24;
  for (int i = 0; i < steps; ++i) {
    const float a0 = sign * 4.71239f * i / steps, a1 = sign * 4.71239f * (i + 1) / steps;
    plate.Quad(outer * std::cos(a0), outer * std::sin(a0), outer * std::cos(a1), outer * std::sin(a1),
               inner * std::cos(a1), inner * std::sin(a1), inner * std::cos(a0), inner * std::sin(a0));
  }
  // The head at the ring's end (at -y for a three-quarter turn from +x).
  const float y = sign * -1.0f;
  plate.Quad(0.0f, 2.0f * y, 0.0f, 5.0f * y, -1.8f * sign, 3.6f * y, -1.8f * sign, 3.4f * y);
  return plate;
}

Plate Cross() {
  Plate plate;
  const float h = 0.5f, l = 4.0f;
  // Two bars at 45 degrees.
  const float c = 0.70710678f;
  auto bar = [&](float s) {
    const float ux = c, uy = s * c, vx = -s * c, vy = c;
    plate.Quad(-l * ux - h * vx, -l * uy - h * vy, l * ux - h * vx, l * uy - h * vy, l * ux + h * vx, l * uy + h * vy,
               -l * ux + h * vx, -l * uy + h * vy);
  };
  bar(1.0f);
  bar(-1.0f);
  return plate;
}

void PutFloat(std::string& out, float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

bool WriteStl(const fs::path& path, const Plate& plate) {
  std::string bytes(80, '\0');
  std::memcpy(&bytes[0], "Molvra feature button", 21);
  const std::uint32_t count = static_cast<std::uint32_t>(plate.Triangles().size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xff));
  for (const Triangle& t : plate.Triangles()) {
    const float ux = t[1][0] - t[0][0], uy = t[1][1] - t[0][1], uz = t[1][2] - t[0][2];
    const float vx = t[2][0] - t[0][0], vy = t[2][1] - t[0][1], vz = t[2][2] - t[0][2];
    float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& v : n) PutFloat(bytes, length > 0 ? v / length : 0.0f);
    for (const Point& p : t)
      for (float v : p) PutFloat(bytes, v);
    bytes.append(2, '\0');
  }
  SafeFileWriter writer(path.u8string());
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return writer.Commit();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-feature-buttons <program folder>\n");
    return 2;
  }
  const fs::path folder = fs::path(argv[1]) / "featureButton";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const bool written = WriteStl(folder / "Clockwise.stl", TurningArrow(true)) &&
                       WriteStl(folder / "Counterclockwise.stl", TurningArrow(false)) &&
                       WriteStl(folder / "X.stl", Cross());
  if (!written) {
    std::fprintf(stderr, "molvra-feature-buttons: the buttons could not be written in %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
