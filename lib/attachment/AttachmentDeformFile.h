#pragma once

#include <array>
#include <istream>
#include <vector>

// Reader of "f1DeformPt.txt": one point "x,y,z" per line in the shape frame
// (more fields are ignored, a field that is no number reads as 0). A line
// with fewer than three fields is skipped; reading stops after
// kMaxDeformPoints points and at a line longer than kMaxLineLength bytes.
// Returns the number of skipped lines.
constexpr int kMaxDeformPoints = 1000;
constexpr std::size_t kMaxLineLength = 4096;
int ReadDeformPoints(std::istream& in, std::vector<std::array<double, 3>>& points);
