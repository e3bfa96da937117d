/*
 * Turns binary masks into the run-length text of a COCO mask, and finds where a world point falls
 * in a rendered jaw image. A mask passes through RunsOf, CompressRuns and Base64 in that order;
 * EncodeMask chains them and MaskJson wraps the result. Masks are column-major, and the JSON
 * states a fixed size of 512 x 512, so only masks of that size belong in it.
 */
#include "wizard/tests/DetectionTestUtil.h"

#include <vtkCoordinate.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "wizard/ToothDetection.h"

namespace detection_test {

// Counting starts with zeros, so a mask that begins with a one gets a leading run of 0: {1,1,0}
// gives 0, 2, 1. An empty mask gives the single run 0.
std::vector<long long> RunsOf(const std::vector<unsigned char>& mask) {
  std::vector<long long> runs;
  unsigned char value = 0;
  long long run = 0;
  for (unsigned char byte : mask) {
    if (byte != value) {
      runs.push_back(run);
      run = 0;
      value = byte;
    }
    ++run;
  }
  runs.push_back(run);
  return runs;
}

// From the fourth run on, the difference to the run two places earlier is stored, which may be
// negative. Each character holds five bits, lowest first, plus 0x20 when more follow. A value of
// 100 gives 4 with 3 left over, so 4+32+48 is 'T', then 3+48 is '3'.
std::string CompressRuns(const std::vector<long long>& runs) {
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    long long x = runs[i] - (i > 2 ? runs[i - 2] : 0);
    for (;;) {
      long long c = x & 0x1f;
      x >>= 5;
      // Bit 0x10 of the last group is the sign, so the loop ends only when the rest agrees with
      // it. 16 therefore needs a second group of 0, or it would read back as -16.
      const bool more = (c & 0x10) ? x != -1 : x != 0;
      if (more) c |= 0x20;
      out.push_back(static_cast<char>(c + 48));
      if (!more) break;
    }
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(a[(v >> 18) & 63]);
    out.push_back(a[(v >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? a[v & 63] : '=');
  }
  return out;
}

std::string EncodeMask(const std::vector<unsigned char>& mask) { return Base64(CompressRuns(RunsOf(mask))); }

std::vector<unsigned char> DiskMask(double x, double y, double r) {
  std::vector<unsigned char> mask(512 * 512, 0);
  for (int c = 0; c < 512; ++c)
    for (int row = 0; row < 512; ++row)
      if ((c - x) * (c - x) + (row - y) * (row - y) <= r * r) mask[c * 512 + row] = 1;
  return mask;
}

void DisplayOf(vtkSmartPointer<vtkPolyData> mesh, ArchType arch, const CVector3d& point, double& x, double& y) {
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkRenderWindow> window;
  const CVector3d direction = DetectionViewDirection(arch);
  RenderArchImage(mesh, direction.Data(), renderer, window, 512);
  auto coordinate = vtkSmartPointer<vtkCoordinate>::New();
  coordinate->SetCoordinateSystemToWorld();
  coordinate->SetValue(point[0], point[1], point[2]);
  // The pointer leads into the coordinate object's own storage, so both values are copied out
  // before it goes. They count from the lower left corner, as VTK display positions do.
  const double* display = coordinate->GetComputedDoubleDisplayValue(renderer);
  x = display[0];
  y = display[1];
}

std::string MaskJson(const std::vector<unsigned char>& mask) {
  return "{\"size\":[512,512],\"counts\":\"" + EncodeMask(mask) + "\"}";
}

}  // namespace detection_test
