#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class ArchSproutHatObject;
class MolvraData;
class ToothObject;
class vtkCellPicker;
class vtkProp;
class vtkTransform;

// The eruption caps of both jaws: lookups for the rest of the system and the
// per-jaw stream block that closes the position file.
class MOLVRALIB_API SproutHatObject {
 public:
  explicit SproutHatObject(MolvraData* data);
  ~SproutHatObject();
  SproutHatObject(const SproutHatObject&) = delete;
  SproutHatObject& operator=(const SproutHatObject&) = delete;

  void SetRenderer(vtkRenderer* renderer);
  vtkSmartPointer<vtkCellPicker> GetPicker() const { return m_picker; }
  ArchSproutHatObject* GetArchSproutHatObject(ArchType arch) const;

  // Creates the cap at `key` over the covered teeth, then fits it; see
  // ArchSproutHatObject. False, with nothing changed, when refused.
  bool AddSproutHat(ToothID key, const std::vector<ToothID>& covered);
  bool PlaceSproutHat(ToothID key, vtkTransform* pose);
  void Clear();
  void ClearArchSproutHat(ArchType arch);
  void DeleteSproutHat(ToothID key);

  // Bakes the jaw's caps, then writes the jaw's block: count, then every cap
  // once, by ascending base tooth and then key.
  void SaveSproutHat(ArchType arch, std::ostream& out);
  // Reads one jaw's block and adds its caps; on a damaged block the jaw's
  // caps stay as they were and the answer is false.
  bool LoadSproutHat(ArchType arch, std::istream& in);
  // Reads past one jaw's block without keeping anything; false when damaged.
  // With a jaw, its keys and teeth must belong to it; without, to the jaw of
  // the first key.
  static bool SkipSproutHat(std::istream& in);
  static bool SkipSproutHat(std::istream& in, ArchType arch);
  // Moves the placement of every cap of the jaw into its meshes: a one-tooth
  // cap then stands on its tooth's transform, a two-tooth cap on none.
  void BakeSproutHats(ArchType arch);
  // Moves the cap's placement into its meshes, relative to `base` when given.
  void BakeSproutHat(ToothObject* cap, ToothObject* base);
  // A developer setting: when set, every bake also writes the baked tooth
  // mesh there as "SPROUTHAT<ToothID>.stl". Empty (the default): nothing.
  void SetDebugDumpFolder(const std::string& folder) { m_debugDumpFolder = folder; }

  int GetSproutHatCount(ArchType arch) const;
  // The key of the first cap (ascending key) over this tooth alone or over
  // two teeth whose integer mean it is; -1 for none.
  int FindSproutHat(ToothID id) const;
  // The cap stored under `key`; null for none.
  ToothObject* GetSproutHatTooth(int key) const;
  // The eruption cap of the tooth id while the cap is shown, else tooth.
  ToothObject* ShownInPlaceOf(ToothID id, ToothObject* tooth) const;
  ToothID GetSproutHatBaseTooth(int key) const;
  int FindSproutHatByActor(vtkProp* prop) const;

  void SetSproutHatVisible(ArchType arch, bool visible);
  void AddActorsToRenderer(ArchType arch);
  void AddAllActorsToRenderer();
  void OnTeethMove(const std::vector<ToothID>& moved);

 private:
  ArchSproutHatObject* ArchOfKey(int key) const;

  MolvraData* m_data;
  vtkSmartPointer<vtkCellPicker> m_picker;
  vtkSmartPointer<vtkRenderer> m_renderer;
  std::unique_ptr<ArchSproutHatObject> m_arches[2];
  std::string m_debugDumpFolder;
};
