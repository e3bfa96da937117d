#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;
class MouthObject;
class ToothObject;
class ArchObject;
class OcclusalPlaneData;
class SeedObject;
class PrintTagObject;
class PonticTeethObject;
class AlignTeethObject;
class SproutHatObject;
class DentalArchObject;
class GingivaObject;
class OcclusalInterferenceObject;
class MoveToothRedoUndoObject;
class vtkActor;
class vtkTransform;

// The case model (MolvraData, MouthObject, ArchObject) holds objects whose
// classes live in the folders above core. It knows those classes by name
// only: the folder that owns a class fills in its entry of CaseParts, from a
// static initialiser beside the class, with how one is made, deleted and
// asked for what the model needs of it.

// Deletes through the function the owning folder gave, so that the holder
// compiles without the class.
template <class T>
struct CasePartDeleter {
  void (*destroy)(T*) = nullptr;
  void operator()(T* part) const {
    if (destroy) destroy(part);
  }
};

template <class T>
using CasePartPtr = std::unique_ptr<T, CasePartDeleter<T>>;

// How one kind of part is made and deleted.
template <class T, class... Args>
struct CasePartKind {
  T* (*make)(Args...) = nullptr;
  void (*destroy)(T*) = nullptr;

  CasePartPtr<T> Make(Args... args) const { return Adopt(make ? make(args...) : nullptr); }
  CasePartPtr<T> Adopt(T* part) const { return CasePartPtr<T>(part, CasePartDeleter<T>{destroy}); }
};

// For the owning folder, which sees the whole class.
template <class T, class... Args>
void FillCasePartKind(CasePartKind<T, Args...>& kind) {
  kind.make = [](Args... args) -> T* { return new T(args...); };
  kind.destroy = [](T* part) { delete part; };
}

struct MOLVRALIB_API CaseParts {
  static CaseParts& Get();

  // prepare: the seeds of a jaw.
  CasePartKind<SeedObject> seeds;

  // plan: where the print tags go.
  struct PrintTags : CasePartKind<PrintTagObject, MolvraData*> {
    void (*clear)(PrintTagObject&) = nullptr;
  } printTags;

  // anatomy: the pontics of a jaw, the eruption caps, a jaw's gum.
  struct Pontics : CasePartKind<PonticTeethObject, MolvraData*, ArchType> {
    void (*clear)(PonticTeethObject&) = nullptr;
    void (*loadStandardTeethFeatures)(PonticTeethObject&) = nullptr;
  } pontics;
  struct SproutHats : CasePartKind<SproutHatObject, MolvraData*> {
    void (*clear)(SproutHatObject&) = nullptr;
    void (*save)(SproutHatObject&, ArchType, std::ostream&) = nullptr;
    bool (*load)(SproutHatObject&, ArchType, std::istream&) = nullptr;
    // Reads past a jaw's caps in a file that holds no case to take them.
    bool (*skip)(std::istream&, ArchType) = nullptr;
  } sproutHats;
  struct Gingiva : CasePartKind<GingivaObject, ArchType, vtkSmartPointer<vtkTransform>> {
    void (*clear)(GingivaObject&) = nullptr;
    vtkSmartPointer<vtkActor> (*actor)(const GingivaObject&) = nullptr;
  } gingiva;

  // arch: a jaw's dental-arch curve, the alignment, the occlusal interference.
  struct DentalArch : CasePartKind<DentalArchObject, ArchObject*> {
    void (*setTooth)(DentalArchObject&, ToothID, ToothObject*) = nullptr;
    void (*setOcclusalPlaneData)(DentalArchObject&, OcclusalPlaneData*) = nullptr;
    void (*fitOcclusalPlane)(DentalArchObject&) = nullptr;
    void (*update)(DentalArchObject&, bool initial) = nullptr;
    void (*setPoints)(DentalArchObject&, const std::vector<CVector3d>&) = nullptr;
    const std::vector<CVector3d>& (*points)(const DentalArchObject&) = nullptr;
  } dentalArch;
  struct Align : CasePartKind<AlignTeethObject, MolvraData*> {
    void (*resetForCase)(AlignTeethObject&) = nullptr;
  } align;
  struct Interference : CasePartKind<OcclusalInterferenceObject> {
    void (*setData)(OcclusalInterferenceObject&, MolvraData*) = nullptr;
    void (*update)(OcclusalInterferenceObject&, bool force) = nullptr;
    void (*depths)(const OcclusalInterferenceObject&, std::map<ToothID, double>&) = nullptr;
  } interference;

  // movement: the mouth's move history.
  struct MoveHistory : CasePartKind<MoveToothRedoUndoObject, MouthObject*> {
    void (*push)(MoveToothRedoUndoObject&) = nullptr;
    void (*undo)(MoveToothRedoUndoObject&) = nullptr;
    void (*redo)(MoveToothRedoUndoObject&) = nullptr;
    void (*clear)(MoveToothRedoUndoObject&) = nullptr;
  } moveHistory;
};
