#pragma once

#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// Helpers of the tooth-detection tests: an encoder of COCO masks written from
// the format's description (checked against hand-worked strings first), and
// where a point of a jaw lands in its detection image.
namespace detection_test {

std::vector<long long> RunsOf(const std::vector<unsigned char>& mask);  // column-major mask -> runs, 0 first
std::string CompressRuns(const std::vector<long long>& runs);           // COCO compressed string
std::string Base64(const std::string& bytes);
// Base64 of the compressed runs of a column-major mask.
std::string EncodeMask(const std::vector<unsigned char>& mask);
// A 512 x 512 column-major mask with a disk of radius r at (x, y).
std::vector<unsigned char> DiskMask(double x, double y, double r);

// Display position of a world point in the jaw's detection scene (the same
// scene the client renders).
void DisplayOf(vtkSmartPointer<vtkPolyData> mesh, ArchType arch, const CVector3d& point, double& x, double& y);

// JSON text of a reply mask of the given mask.
std::string MaskJson(const std::vector<unsigned char>& mask);

}  // namespace detection_test
