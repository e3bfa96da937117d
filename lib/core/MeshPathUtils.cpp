/*
 * Helpers that save a triangle mesh through OpenCTM, compare transforms, split and re-encode
 * strings, and turn a display position into a scene point. They share no state and need no order
 * of calls. OpenCTM errors during a save are thrown and caught inside SaveToCTM, so its caller
 * sees them as false.
 */
#include "core/MeshPathUtils.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <QFile>
#include <openctm.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkInteractorObserver.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>

namespace {

// OpenCTM keeps a failure in the context instead of returning it, so this check follows each step
// that can fail.
void ThrowOnError(CTMcontext context) {
  const CTMenum err = ctmGetError(context);
  if (err != CTM_NONE) throw ctm_error(err);
}

}  // namespace

bool SaveToCTM(vtkPolyData* mesh, const QString& path) {
  if (!mesh || mesh->GetNumberOfPoints() == 0 || mesh->GetNumberOfCells() == 0) return false;

  // Only polygon cells that are triangles: taking three ids of a line or a
  // vertex cell would read past its ids.
  std::vector<CTMuint> indices;
  vtkCellArray* polys = mesh->GetPolys();
  if (polys) {
    indices.reserve(static_cast<std::size_t>(3 * polys->GetNumberOfCells()));
    auto iter = vtk::TakeSmartPointer(polys->NewIterator());
    for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
      vtkIdType npts;
      const vtkIdType* pts;
      iter->GetCurrentCell(npts, pts);
      if (npts != 3) continue;
      for (int k = 0; k < 3; ++k) indices.push_back(static_cast<CTMuint>(pts[k]));
    }
  }
  // Reached by a mesh that has cells but no triangles, such as one of lines alone.
  if (indices.empty()) return false;

  // Every point is written, even one that no triangle uses, so the ids collected above stay valid
  // as vertex indices.
  const vtkIdType n = mesh->GetNumberOfPoints();
  std::vector<CTMfloat> vertices(static_cast<std::size_t>(3 * n));
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    for (int k = 0; k < 3; ++k) vertices[static_cast<std::size_t>(3 * i + k)] = static_cast<CTMfloat>(p[k]);
  }

  CTMcontext context = ctmNewContext(CTM_EXPORT);
  if (!context) return false;
  bool written = false;
  try {
    ctmDefineMesh(context, vertices.data(), static_cast<CTMuint>(n), indices.data(),
                  static_cast<CTMuint>(indices.size() / 3), nullptr);
    ThrowOnError(context);
    const QByteArray file = QFile::encodeName(path);
    ctmSave(context, file.constData());
    ThrowOnError(context);
    written = true;
  } catch (const ctm_error&) {
    written = false;
  }
  // The catch above does not leave the function, so the context is freed after a failure too.
  ctmFreeContext(context);
  return written;
}

bool TransformsWithin(vtkLinearTransform* a, vtkLinearTransform* b, double tolerance) {
  // Two null transforms count as equal, a null and a real one do not.
  if (!a || !b) return a == b;
  a->Update();
  b->Update();
  vtkMatrix4x4* ma = a->GetMatrix();
  vtkMatrix4x4* mb = b->GetMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::abs(ma->GetElement(i, j) - mb->GetElement(i, j)) > tolerance) return false;
  return true;
}

// Elements are compared one by one: a shift of 0.0009 along all three axes still counts as the
// same, though its length is about 0.0016.
bool IsSameTransform(vtkSmartPointer<vtkLinearTransform> a, vtkSmartPointer<vtkLinearTransform> b) {
  // A tiny margin so that a difference written as 0.001 counts as equal.
  return TransformsWithin(a, b, 0.001 + 1e-12);
}

// Empty parts are kept, so the result has one part more than there are separators: "a,,b" gives
// "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> SplitString(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string AnsiToUtf8(const std::string& text) {
  // Qt converts from the system code page (the ANSI code page on Windows,
  // the locale's encoding elsewhere).
  const std::string upToNul(text.c_str());
  return QString::fromLocal8Bit(upToNul.data(), static_cast<int>(upToNul.size())).toUtf8().toStdString();
}

// Projecting worldPoint first yields its display depth; x and y are then taken back into the scene
// at that depth, so the result is neither nearer nor farther in the view than worldPoint.
void DisplayToWorldAtPointDepth(const double worldPoint[3], vtkRenderer* renderer, int x, int y, double out[3]) {
  double display[3];
  vtkInteractorObserver::ComputeWorldToDisplay(renderer, worldPoint[0], worldPoint[1], worldPoint[2], display);
  double world[4];
  vtkInteractorObserver::ComputeDisplayToWorld(renderer, x, y, display[2], world);
  out[0] = world[0];
  out[1] = world[1];
  out[2] = world[2];
}
