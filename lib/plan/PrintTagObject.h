#pragma once

#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;

// Where the print tags of a case go: per jaw a tooth tag (a point on one
// crown, in crown coordinates) and a gingiva tag (a point on the gum, in gum
// coordinates), and the builders of the solid tag meshes. The flags are
// cleared when the case closes, so a new case never inherits tags.
class MOLVRALIB_API PrintTagObject {
 public:
  explicit PrintTagObject(MolvraData* data) : m_data(data) {}
  PrintTagObject(const PrintTagObject&) = delete;
  PrintTagObject& operator=(const PrintTagObject&) = delete;

  void SetToothTag(ToothID tooth, CVector3d point);
  void SetGingivaTag(ArchType jaw, CVector3d point);
  void SetGingivaText(std::string text) { m_gingivaText = std::move(text); }
  std::string GetGingivaText() const { return m_gingivaText; }
  // All four flags off; points, teeth and text stay.
  void Clear();
  bool HasToothTag(ArchType jaw) const { return IsJaw(jaw) && m_hasToothTag[jaw]; }
  bool HasGingivaTag(ArchType jaw) const { return IsJaw(jaw) && m_hasGingivaTag[jaw]; }
  ToothID GetToothTagToothId(ArchType jaw) const { return IsJaw(jaw) ? m_toothTagToothIds[jaw] : kNoTooth; }

  // Solid text centred on the origin, x and y scaled, z from -0.5 to 0.5;
  // empty without a drawable glyph.
  static vtkSmartPointer<vtkPolyData> CreateTextPolyData(std::string text, double scale, bool centre);
  // One piece per UTF-8 character; a truncated last sequence is a shorter piece.
  static std::vector<std::string> SplitUtf8Characters(std::string text);
  // The text standing on the jaw's tag tooth at the crown vertex nearest the
  // tag point, extruded along that vertex's normal, reading across the
  // tooth's axis; crown coordinates. Empty when the vertex has no triangle.
  vtkSmartPointer<vtkPolyData> CreateToothTagPolyData(ArchType jaw, std::string text);
  // The text along the jaw's gum base line from the point nearest the tag
  // point, every character at the anchor's height above the base plane and
  // facing out of the gum; gum coordinates. Empty for a base line of zero
  // length or a gum without triangles.
  vtkSmartPointer<vtkPolyData> CreateGingivaTagPolyData(ArchType jaw, std::string text);

 private:
  static bool IsJaw(ArchType jaw) { return jaw == kUpperArch || jaw == kLowerArch; }

  CVector3d m_toothTagPoints[2];
  CVector3d m_gingivaTagPoints[2];
  std::string m_gingivaText;
  ToothID m_toothTagToothIds[2] = {kNoTooth, kNoTooth};
  MolvraData* m_data;
  bool m_hasToothTag[2] = {false, false};
  bool m_hasGingivaTag[2] = {false, false};
};
