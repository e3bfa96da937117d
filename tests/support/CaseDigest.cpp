/*
 * Reduces the state of an open case to a flat list of named fields, each with a section, numbers
 * and a text, so that two moments of a case can be compared. Take walks the jaws first, then the
 * attachment, IPR and plan blocks, and the renderers last. On the way it registers props under
 * readable names, which the renderer pass uses to say what each renderer holds. FirstDifference
 * then matches the fields of two digests by name and words the first mismatch as a sentence.
 */
#include "tests/support/CaseDigest.h"

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkActorCollection.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/IPRValueInfo.h"
#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "prepare/SeedObject.h"

namespace molvra::test {

namespace {

const char* JawName(ArchType jaw) { return jaw == kUpperArch ? "upper" : "lower"; }

std::string Tooth(ToothID id) { return "tooth " + std::to_string(ToothIDToFDI(id)); }

// Gives the elements row by row, so k = 7 is row 1, column 3, the y translation. A null matrix
// becomes sixteen zeros, which keeps the field length the same and still differs from an identity
// matrix.
std::vector<double> Elements(vtkMatrix4x4* m) {
  std::vector<double> out(16, 0.0);
  if (!m) return out;
  for (int k = 0; k < 16; ++k) out[k] = m->GetElement(k / 4, k % 4);
  return out;
}

std::vector<double> Elements(vtkLinearTransform* t) { return Elements(t ? t->GetMatrix() : nullptr); }

std::vector<double> Point(const CVector3d& p) { return {p[0], p[1], p[2]}; }

// Point and cell counts and the bounds: enough to see a mesh exchanged,
// cut or moved, without depending on its shape.
std::vector<double> Mesh(vtkPolyData* mesh) {
  // The length tells the cases apart: one number (-1) for no mesh, two for a mesh without points,
  // and eight once there are bounds. Take relies on the eight when it replaces the bounds of a
  // scan.
  if (!mesh) return {-1.0};
  std::vector<double> out{double(mesh->GetNumberOfPoints()), double(mesh->GetNumberOfCells())};
  if (mesh->GetNumberOfPoints() > 0) {
    double b[6];
    mesh->GetBounds(b);
    out.insert(out.end(), b, b + 6);
  }
  return out;
}

// Prints up to count values starting at from, and stops at the end of the vector. Six significant
// digits are shown, so two values that differ by less can print alike.
std::string Describe(const std::vector<double>& v, std::size_t from, std::size_t count) {
  std::ostringstream out;
  out << std::setprecision(6);
  out << '(';
  for (std::size_t k = from; k < std::min(v.size(), from + count); ++k) out << (k > from ? " " : "") << v[k];
  out << ')';
  return out.str();
}

const char* SectionName(DigestSection section) {
  switch (section) {
    case kDigestJaws:
      return "jaws";
    case kDigestTeeth:
      return "teeth";
    case kDigestSeeds:
      return "seeds";
    case kDigestFeatures:
      return "features";
    case kDigestGums:
      return "gums";
    case kDigestAttachments:
      return "attachments";
    case kDigestIpr:
      return "IPR";
    case kDigestCaps:
      return "caps";
    case kDigestPontics:
      return "pontics";
    case kDigestPlans:
      return "plans";
    case kDigestRenderers:
      return "renderers";
    case kDigestToothPlaces:
      return "tooth places";
    default:
      return "?";
  }
}

}  // namespace

// Names have to be unique within a digest because FirstDifference looks fields up by name. The
// order of the calls matters too, since it decides which of several differences is reported.
void CaseDigest::Add(DigestSection section, std::string name, std::vector<double> numbers, std::string text) {
  m_fields.push_back(DigestField{section, std::move(name), std::move(numbers), std::move(text)});
}

// Null props are skipped, so callers can pass a getter's result straight in. Registering adds no
// field; it only lets the renderer pass name the prop.
void CaseDigest::Own(vtkProp* prop, const std::string& name) {
  if (!prop) return;
  m_caseProps.emplace_back(prop);
  m_propNames.emplace_back(prop, name);
}

void CaseDigest::Own(vtkPolyData* mesh, const std::string& name) {
  if (mesh) m_caseMeshes.emplace_back(name, mesh);
}

// If a prop was registered twice, the earlier name wins. An empty result means the prop is not
// registered, and the renderer pass then counts it by class.
std::string CaseDigest::NameOf(vtkProp* prop) const {
  for (const auto& [known, name] : m_propNames)
    if (known == prop) return name;
  return std::string();
}

// Renderers that are null are removed from the list, so callers can use each entry without a test.
// A null view gives an empty list.
std::vector<std::pair<std::string, vtkRenderer*>> NamedRenderers(RenderWindowManager* view) {
  if (!view) return {};
  std::vector<std::pair<std::string, vtkRenderer*>> all = {{"main", view->GetRenderer()},
                                                           {"mask", view->GetMaskRenderer()},
                                                           {"transparent", view->GetTransRenderer()},
                                                           {"grid", view->GetGridScaleRenderer()},
                                                           {"upper view", view->GetUpRenderer()},
                                                           {"middle view", view->GetMidRenderer()},
                                                           {"lower view", view->GetLowRenderer()},
                                                           {"right view", view->GetRightViewRenderer()},
                                                           {"left view", view->GetLeftViewRenderer()},
                                                           {"upper occlusal view", view->GetUpOclViewRenderer()},
                                                           {"lower occlusal view", view->GetLowOclViewRenderer()}};
  all.erase(std::remove_if(all.begin(), all.end(), [](const auto& entry) { return entry.second == nullptr; }),
            all.end());
  return all;
}

// Without case data or a mouth the digest stays empty, and the renderers are not looked at either.
// Two such digests compare as equal.
CaseDigest CaseDigest::Take(const FunctionBlockManager& blocks) {
  CaseDigest d;
  MolvraData* data = blocks.GetMolvraData();
  MouthObject* mouth = data ? data->GetMouthObject() : nullptr;
  if (!mouth) return d;

  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    const std::string j = JawName(jaw);
    ArchObject* arch = mouth->GetArchObject(jaw);
    // A jaw without an arch object still leaves this field with 0, but the loop then skips its
    // gum, seeds, pontics and caps as well as its teeth.
    d.Add(kDigestJaws, "the " + j + " jaw's presence", {arch && arch->GetArchExist() ? 1.0 : 0.0});
    if (!arch) continue;
    d.Add(kDigestJaws, "the " + j + " jaw's transform", Elements(arch->GetArchTransform()));
    // Where the scan shows: a block may bake its placement into the points
    // (the orientation does at its close) and leave the shown scan in place.
    std::vector<double> scan = Mesh(arch->GetArchPolyData());
    // Only a scan with points has the eight numbers. The two counts stay, and numbers 2 to 7
    // become the actor's bounds, which include the actor's own transform.
    if (vtkActor* actor = arch->GetArchActor(); actor && scan.size() == 8) {
      double b[6];
      actor->GetBounds(b);
      std::copy(b, b + 6, scan.begin() + 2);
    }
    d.Add(kDigestJaws, "the " + j + " jaw's scan", scan);
    d.Own(arch->GetArchPolyData(), "the " + j + " jaw's scan");
    d.Own(arch->GetArchActor(), "the " + j + " jaw");
    d.Own(arch->GetSecondArchActor(), "the " + j + " jaw's second view");
    for (const auto& [id, tooth] : arch->GetToothObjects()) {
      if (!tooth) continue;
      const std::string t = Tooth(id);
      d.Add(kDigestToothPlaces, t + "'s transform", Elements(tooth->GetCoordinateSystem()->GetMatrix()));
      d.Add(kDigestTeeth, t + "'s state",
            {double(tooth->GetIsPullOut()), double(tooth->GetLockState()), double(tooth->GetHasSproutHat()),
             double(tooth->GetToothType())});
      d.Add(kDigestTeeth, t + "'s crown", Mesh(tooth->GetCrownPolyData()));
      d.Add(kDigestTeeth, t + "'s root", Mesh(tooth->GetToothPolyData()));
      d.Own(tooth->GetCrownPolyData(), t + "'s crown");
      d.Own(tooth->GetToothPolyData(), t + "'s mesh");
      // The actor's place is recorded apart from the tooth's coordinate system, so a change in
      // only one of them shows. A missing or non-linear user transform is recorded as sixteen
      // zeros.
      if (vtkActor* actor = tooth->GetToothActor()) {
        d.Add(kDigestToothPlaces, t + "'s shown place",
              Elements(vtkLinearTransform::SafeDownCast(actor->GetUserTransform())));
        // Visibility is filed under the renderers, so comparing only the tooth places does not
        // react to a tooth being hidden.
        d.Add(kDigestRenderers, t + "'s visibility", {}, actor->GetVisibility() ? "shown" : "hidden");
      }
      d.Own(tooth->GetToothActor(), t);
      d.Own(tooth->GetSubWinToothActor(), t + " of the side views");
      d.Own(tooth->GetBoundaryLineActor(), t + "'s boundary line");
      d.Own(tooth->GetToothNumberActor(), t + "'s number");
      if (ToothFeatureObject* f = tooth->GetToothFeatureObject()) {
        // The FA point and the four vectors give 15 numbers, and each key point adds its kind and
        // three coordinates. Two key points make 23, so a key point added or lost shows as a
        // different count.
        std::vector<double> numbers = Point(f->GetFAPoint());
        for (const CVector3d& p : {f->GetToothFACCDirection(), f->GetToothEdgeDirection(), f->GetToothEdgeMiddlePoint(),
                                   f->GetReferencePoint()})
          for (double x : Point(p)) numbers.push_back(x);
        for (const auto& [kind, p] : f->GetKeyPoints()) {
          numbers.push_back(kind);
          for (double x : Point(p)) numbers.push_back(x);
        }
        d.Add(kDigestFeatures, t + "'s features", numbers);
      }
    }
    // The mesh is read from the mapper's input, so the field describes what is drawn. A gum
    // without a mapper is recorded as -1, like any missing mesh.
    if (vtkActor* gum = data->GetGingivaActor(jaw)) {
      d.Add(kDigestGums, "the " + j + " gum",
            Mesh(gum->GetMapper() ? vtkPolyData::SafeDownCast(gum->GetMapper()->GetInput()) : nullptr));
      d.Add(kDigestGums, "the " + j + " gum's place",
            Elements(vtkLinearTransform::SafeDownCast(gum->GetUserTransform())));
      d.Own(gum, "the " + j + " gum");
      if (gum->GetMapper()) d.Own(vtkPolyData::SafeDownCast(gum->GetMapper()->GetInput()), "the " + j + " gum's mesh");
    }
    if (SeedObject* seeds = data->GetSeedObject(jaw)) {
      // The count comes before the single seeds, so an added or removed seed is reported as a
      // changed count rather than as a missing field.
      d.Add(kDigestSeeds, "the " + j + " jaw's seed count", {double(seeds->GetSeedCount())});
      for (int k = 0; k < seeds->GetSeedCount(); ++k) {
        const SeedInfo& seed = seeds->GetSeed(k);
        const std::string s = "seed " + std::to_string(k + 1) + " of the " + j + " jaw";
        std::vector<double> numbers{double(seed.toothId), double(seed.toothType)};
        for (double x : Point(seed.seedPoint)) numbers.push_back(x);
        d.Add(kDigestSeeds, s, numbers);
        // Here -1 means no cutting line and 0 an empty one. A line with points has seven numbers,
        // its count and six bounds.
        std::vector<double> line{seed.boundaryPoints ? double(seed.boundaryPoints->GetNumberOfPoints()) : -1.0};
        if (seed.boundaryPoints && seed.boundaryPoints->GetNumberOfPoints() > 0) {
          double b[6];
          seed.boundaryPoints->GetBounds(b);
          line.insert(line.end(), b, b + 6);
        }
        d.Add(kDigestSeeds, "the cutting line of " + s, line);
        d.Own(seed.sphereActor, s);
      }
    }
    if (PonticTeethObject* pontics = data->GetPonticTeethObject(jaw)) {
      d.Add(kDigestPontics, "the " + j + " jaw's pontics shown", {double(pontics->GetIsShowPonticTeeth())});
      for (ToothID id : GetToothIDsOfArch(jaw))
        if (ToothObject* pontic = pontics->GetPonticTooth(id)) {
          d.Add(kDigestPontics, "the pontic at " + Tooth(id), Elements(pontic->GetCoordinateSystem()->GetMatrix()));
          d.Own(pontic->GetToothActor(), "the pontic at " + Tooth(id));
        }
      if (vtkActorCollection* markers = pontics->GetMarkerCollection()) {
        // The collection keeps its own cursor, which must be reset or the loop would start where
        // an earlier traversal stopped. The markers get names for the renderer pass but no fields
        // of their own.
        markers->InitTraversal();
        int k = 0;
        while (vtkActor* marker = markers->GetNextActor())
          d.Own(marker, "pontic marker " + std::to_string(++k) + " of the " + j + " jaw");
      }
    }
    if (SproutHatObject* caps = data->GetSproutHatObject())
      if (ArchSproutHatObject* jawCaps = caps->GetArchSproutHatObject(jaw))
        for (ToothID key : jawCaps->GetKeys())
          if (ToothObject* cap = jawCaps->GetSproutHatTooth(key)) {
            const std::string c = "the cap at " + Tooth(key);
            d.Add(kDigestCaps, c, Elements(cap->GetCoordinateSystem()->GetMatrix()));
            d.Add(kDigestCaps, c + "'s mesh", Mesh(cap->GetToothPolyData()));
            d.Own(cap->GetToothActor(), c);
          }
  }

  // The cast gives null when the block is absent or of another type, and the digest then has no
  // attachment fields. The IPR and plan blocks below are handled the same way.
  if (auto* attachments = dynamic_cast<AttachmentFB*>(blocks.GetFunctionBlock(FB_ATTACHMENT)))
    for (const auto& [id, list] : attachments->GetWholeAttachmentsOnToothInfoMap()) {
      // Only entries that exist are numbered: a list of null, A, B gives attachments 1 and 2, not
      // 2 and 3.
      int k = 0;
      for (AttachmentObject* a : list) {
        if (!a) continue;
        const std::string name = "attachment " + std::to_string(++k) + " of " + Tooth(id);
        // These are 35 numbers: 16 for the placement, 16 for the edit and 3 stretch values. In a
        // reported difference, number 19 is therefore the x translation of the edit transform.
        std::vector<double> numbers = Elements(a->GetPlacementTransform());
        for (double x : Elements(a->GetEditTransform())) numbers.push_back(x);
        for (int axis = 0; axis < 3; ++axis) numbers.push_back(a->GetStretchValue(axis));
        d.Add(kDigestAttachments, name, numbers, a->GetName());
        d.Own(a->GetActor(), name);
      }
    }

  if (auto* ipr = dynamic_cast<SetIprFB*>(blocks.GetFunctionBlock(FB_SET_IPR))) {
    for (ArchType jaw : {kUpperArch, kLowerArch})
      if (IPRStepMap* steps = ipr->Getm_WholeIPRMap(jaw))
        for (const auto& [step, list] : *steps) {
          if (!list) continue;
          // Both teeth and the stage are part of the field name. An entry moved from stage 3 to
          // stage 4 is thus reported as missing at stage 3, not as a changed value.
          for (const IPRValueInfo& entry : *list)
            d.Add(kDigestIpr,
                  "the IPR of " + Tooth(entry.toothId) + "/" + std::to_string(ToothIDToFDI(entry.neighbourToothId)) +
                      " at stage " + std::to_string(step),
                  {entry.value});
        }
    // Labels add no fields here. Their six actors are registered so that the renderer pass can
    // list them by tooth.
    for (const auto& [id, label] : ipr->GetIprObjects()) {
      if (!label) continue;
      const std::string l = "the IPR label of " + Tooth(id);
      d.Own(label->GetTextActor(), l);
      d.Own(label->GetBackgroundActor(), l + " (background)");
      d.Own(label->GetUpTriangleActor(), l + " (up arrow)");
      d.Own(label->GetLowerTriangleActor(), l + " (down arrow)");
      d.Own(label->GetStateButtonActor(), l + " (state button)");
      d.Own(label->GetLineActor(), l + " (line)");
    }
  }

  // The plan block's own view of its plans (the stages themselves show in
  // the teeth's shown places).
  if (auto* plans = dynamic_cast<TreatmentPlanFB*>(blocks.GetFunctionBlock(FB_TREATMENT_PLAN)))
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      // The name is asked for only while the plan is open; a closed plan has an empty text.
      const bool open = plans->GetTreatmentIsOpen(jaw);
      d.Add(kDigestPlans, std::string("the ") + JawName(jaw) + " plan",
            {double(open), double(plans->GetPlanStepNum(jaw)), double(plans->GetCurrentStep(jaw))},
            open ? plans->GetTreatmentName(jaw) : std::string());
    }

  // This has to stay after all the registrations above, because a prop registered later would be
  // counted as unnamed.
  if (RenderWindowManager* view = blocks.GetRenderWindowManager()) {
    for (const auto& [name, renderer] : NamedRenderers(view)) {
      std::vector<std::string> named;
      std::map<std::string, std::pair<int, int>> unnamed;  // class -> (in renderer, shown)
      vtkPropCollection* props = renderer->GetViewProps();
      // Restarts the renderer's own prop cursor, without which the loop could begin partway
      // through the list.
      props->InitTraversal();
      while (vtkProp* prop = props->GetNextProp()) {
        const std::string known = d.NameOf(prop);
        if (known.empty()) {
          auto& counts = unnamed[prop->GetClassName()];
          ++counts.first;
          counts.second += prop->GetVisibility() ? 1 : 0;
        } else {
          named.push_back(known + (prop->GetVisibility() ? "" : " (hidden)"));
        }
      }
      // Sorting makes the text independent of the order in which props were added, so removing an
      // actor and adding it again is no difference.
      std::sort(named.begin(), named.end());
      std::string text;
      for (const std::string& n : named) text += n + "; ";
      // Unnamed props are summed up by class, for example "3 vtkActor (2 shown); ". The map orders
      // the classes by name, which keeps the text comparable.
      for (const auto& [cls, counts] : unnamed)
        text += std::to_string(counts.first) + " " + cls + " (" + std::to_string(counts.second) + " shown); ";
      d.Add(kDigestRenderers, std::string("the ") + name + " renderer", {}, text);
    }
  }
  return d;
}

// Returns an empty string when the chosen sections agree. The sections argument is a bit mask, and
// mine and theirs are phrases put into the message, such as "before" and "after".
std::string CaseDigest::FirstDifference(const CaseDigest& other, unsigned sections, const std::string& mine,
                                        const std::string& theirs, double tolerance) const {
  // Holds pointers into the other digest, which stays unchanged during the call. If a name occurs
  // twice there, the first field is the one compared.
  std::map<std::string, const DigestField*> others;
  for (const DigestField& f : other.m_fields)
    if (f.section & sections) others.emplace(f.name, &f);
  std::map<std::string, bool> seen;
  for (const DigestField& f : m_fields) {
    if (!(f.section & sections)) continue;
    seen[f.name] = true;
    const auto found = others.find(f.name);
    if (found == others.end())
      return f.name + " (" + SectionName(f.section) + "): there " + mine + ", missing " + theirs;
    const DigestField& g = *found->second;
    // Text is compared before the numbers, and the lengths before the values, so the loop below
    // can index both vectors with the same k.
    if (f.text != g.text) return f.name + ": \"" + f.text + "\" " + mine + ", \"" + g.text + "\" " + theirs;
    if (f.numbers.size() != g.numbers.size())
      return f.name + ": " + std::to_string(f.numbers.size()) + " numbers " + mine + ", " +
             std::to_string(g.numbers.size()) + " " + theirs;
    for (std::size_t k = 0; k < f.numbers.size(); ++k) {
      const double a = f.numbers[k], b = g.numbers[k];
      // The tolerance is absolute for values up to 1 and relative above: with 1e-6, values near
      // 200 may differ by about 0.0002. Two NaNs count as equal, while a NaN against a number is
      // reported.
      const double scale = std::max(1.0, std::max(std::abs(a), std::abs(b)));
      if (std::abs(a - b) <= tolerance * scale || (std::isnan(a) && std::isnan(b))) continue;
      // Whole rows of a transform read better than one element.
      const std::size_t row = f.numbers.size() == 16 ? k / 4 * 4 : k;
      // A field of exactly 16 numbers is taken as a matrix. For k = 7 the row starts at 4, and the
      // message shows elements 4 to 7 as row 1.
      const std::size_t count = f.numbers.size() == 16 ? 4 : 1;
      std::ostringstream out;
      out << f.name << ": " << (count == 4 ? "row " + std::to_string(k / 4) : "number " + std::to_string(k)) << " is "
          << Describe(f.numbers, row, count) << " " << mine << ", " << Describe(g.numbers, row, count) << " " << theirs;
      return out.str();
    }
  }
  // Fields that only the other digest has are reported last, after everything the two share was
  // found equal.
  for (const DigestField& g : other.m_fields)
    if ((g.section & sections) && !seen.count(g.name))
      return g.name + " (" + SectionName(g.section) + "): missing " + mine + ", there " + theirs;
  return std::string();
}

}  // namespace molvra::test
