#include "anatomy/SproutHatObject.h"

#include <istream>
#include <ostream>

#include <vtkCellPicker.h>
#include <vtkPolyData.h>

#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"

SproutHatObject::SproutHatObject(MolvraData* data) : m_data(data), m_picker(vtkSmartPointer<vtkCellPicker>::New()) {}

SproutHatObject::~SproutHatObject() = default;

void SproutHatObject::Clear() { m_picker->InitializePickList(); }

int SproutHatObject::GetSproutHatCount(ArchType) const { return 0; }

void SproutHatObject::SaveSproutHat(ArchType arch, std::ostream& out) {
  if (!out) return;
  CBinaryStream::WriteInt32(out, GetSproutHatCount(arch));
}

// Caps stored by a later version are read past so the stream stays aligned;
// they are not kept yet.
bool SproutHatObject::LoadSproutHat(ArchType, std::istream& in) { return SkipSproutHat(in); }

bool SproutHatObject::SkipSproutHat(std::istream& in) {
  std::int32_t count = 0;
  if (!CBinaryStream::ReadInt32(in, count)) return false;
  if (count <= 0) return true;
  if (count > 32) {
    LOG_ERR("implausible eruption-cap count ", count);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    std::int32_t key = -1, toothId = -1, covered = 0;
    if (!CBinaryStream::ReadInt32(in, key) || !CBinaryStream::ReadInt32(in, toothId)) return false;
    if (!CPolydataMethods::ReadpdFromFile(in, 0)) return false;
    if (!CBinaryStream::ReadInt32(in, covered) || covered < 0 || covered > 2) return false;
    if (!CBinaryStream::Skip(in, 4 * covered)) return false;
    CoordinateSystem frame;
    if (!frame.ReadFromFile(in)) return false;
  }
  return true;
}

int SproutHatObject::FindSproutHat(ToothID) const { return -1; }

ToothObject* SproutHatObject::GetSproutHatTooth(int) const { return nullptr; }
