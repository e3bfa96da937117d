#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>
#include <vtkSmartPointer.h>

#include "ai/AIProcessFB.h"
#include "korvel/CVector3d.h"

class ToothObject;
class vtkPolyData;
class vtkTransform;

namespace localkp {

// Picture pixel to tooth-frame millimetres: the picture window's parallel
// scale 1 / 0.135 spread over 224 pixels around the centre (112, 112).
constexpr double kPixelSize = (2.0 / 0.135) / 224.0;
constexpr double kPictureCentre = 112.0;

// One crown as the worker owns it: in the plain tooth frame (x along the
// first axis, y along the second), with the way back to the mesh.
struct FrameCrown {
  int toothId = -1;
  int fdi = 0;
  vtkSmartPointer<vtkPolyData> crown;
  vtkSmartPointer<vtkTransform> toMesh;
  // The picture was answered without a trained model: the points are then
  // placed from the crown's own shape (RefineOnCrown).
  bool fromHeuristic = false;
};

// A copy of the tooth's crown in its plain tooth frame (x along the first
// axis, y along the second), as the pictures are read; no crown when the
// tooth has none.
FrameCrown MakeFrameCrown(ToothObject* tooth, int toothId);

// The key-point type of entry slot j (0-7) for a tooth, or 0 when its
// position does not take that slot: 2 points on incisors and canines, 4 on
// premolars, 6 on molars.
int SlotType(int fdi, int j);

// Cast along -z at picture pixel (x, y) on a crown in its frame; the hit
// nearest the camera. False when the ray misses.
bool CastAtPixel(vtkPolyData* frameCrown, double x, double y, CVector3d& hit);

// Key points of crown `index` (in its frame) moved onto the features of its
// shape: cusp tips to the highest point near the estimate on the slot's side
// of the crown; incisal corners to the mesial and distal ends of the top of
// an incisor; other mesial and distal points to the point of the crown's
// biting third nearest the neighbouring crown, or without one to the end of
// that third.
void RefineOnCrown(std::map<int, CVector3d>& points, std::size_t index, const std::vector<FrameCrown>& crowns);

// Eight entries per crown, in the crowns' order, into key points in mesh
// coordinates. Entries with a null coordinate give no point; a crown whose
// entries ran out gets none.
AIProcessFB::KeyPointMap ConvertEntries(const rapidjson::Value& data, const std::vector<FrameCrown>& crowns);

}  // namespace localkp

struct AIProcessFB::LocalRun {
  bool stored = false;  // KeyPoints.dat held key points: no pictures
  std::vector<std::string> pictures;
  std::vector<localkp::FrameCrown> crowns;  // same order as pictures
};
