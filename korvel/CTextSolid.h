#pragma once

#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

// Solid text for embossing: the glyph outlines of a CJK font of the system
// (the first installed of a list of families, found through fontconfig) at
// an em height of 1,
// laid out left to right from the origin by their advances. The curves are
// flattened, overlapping contours of the text united, the regions
// triangulated (holes from the nesting of contours) and extruded from z = 0
// to z = 1 with caps and walls, so every separate piece is a closed, outward
// facing manifold whose genus is its number of holes.
//
// Build gives an empty mesh, with the reason in `error`, when no font of the
// list is installed, the font cannot be read or the text holds no drawable
// glyph. The only shared state is the list and the font found for it
// (guarded): any thread may call these.
class KORVEL_API CTextSolid {
 public:
  // CJK families Debian ships, WenQuanYi Micro Hei first.
  static std::vector<std::string> DefaultFontFamilies();
  // The families to try, in order (empty: the default list); the next Build
  // or FindFont looks again.
  static void SetFontFamilies(std::vector<std::string> families);
  // Whether a family of the list is installed, and which (empty when none).
  static bool FindFont(std::string* family = nullptr);
  // What a user is told when FindFont finds none: the families looked for.
  static std::string MissingFontText();

  // text: UTF-8; a byte sequence that is not UTF-8 draws what can be decoded.
  static vtkSmartPointer<vtkPolyData> Build(const std::string& text, std::string* error = nullptr);
};
