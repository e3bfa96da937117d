#pragma once

#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

// Solid text for embossing: the glyph outlines of the system's CJK font
// ("WenQuanYi Micro Hei", found through fontconfig) at an em height of 1,
// laid out left to right from the origin by their advances. The curves are
// flattened, overlapping contours of the text united, the regions
// triangulated (holes from the nesting of contours) and extruded from z = 0
// to z = 1 with caps and walls, so every separate piece is a closed, outward
// facing manifold whose genus is its number of holes.
//
// Build gives an empty mesh, with the reason in `error`, when the font cannot
// be found or read or the text holds no drawable glyph. No shared state
// beyond the font file name: one object per thread.
class KORVEL_API CTextSolid {
 public:
  static constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

  // text: UTF-8; a byte sequence that is not UTF-8 draws what can be decoded.
  static vtkSmartPointer<vtkPolyData> Build(const std::string& text, std::string* error = nullptr);
};
