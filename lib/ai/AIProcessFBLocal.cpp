/*
 * Draws each crown of a case from above, lets the local key-point predictor mark the pictures, and
 * carries the marks back as 3D points on the crown meshes. SaveSingleToothPicture records pictures
 * and frame crowns in step, and ConvertEntries relies on that shared order to match eight entries
 * to each crown. Placing, saving and showing the points go through HandOver, in that order. A case
 * with stored key points skips both pictures and prediction. UpdateToothCoordinate builds tooth
 * axes from the placed points, or from neighbouring crowns where points are lacking.
 */
#include <json/json.h>
#include <rapidjson/document.h>
#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkImageData.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkMath.h>
#include <vtkPoints.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <system_error>

#include "ai/AIProcessFB.h"
#include "ai/KeyPointFiles.h"
#include "ai/KeyPointPredictor.h"
#include "ai/KeyPointType.h"
#include "ai/LocalKeyPoints.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ToothID.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"
#include "prepare/SeedObject.h"

namespace fs = std::filesystem;

namespace localkp {

// Maps one of a crown's eight entries to a key-point type, or 0 when the tooth does not use it.
// Entries 0 and 1 serve every tooth, 2 and 3 only premolars (4, 5), 4 to 7 only molars (6 to 8).
// Entry 4 is MesioTongue on tooth 16, DistantTongue on tooth 26 and 0 on tooth 11.
int SlotType(int fdi, int j) {
  const int q = fdi / 10, n = fdi % 10;
  if (q < 1 || q > 4 || n < 1 || n > 8 || j < 0 || j > 7) return 0;
  const bool front = q == 1 || q == 4;  // slot 0 is the mesial point there
  static const int kFront[8] = {Mesio, Distant, Tongue, Lip, MesioTongue, DistantTongue, MesioLip, DistantLip};
  static const int kBack[8] = {Distant, Mesio, Tongue, Lip, DistantTongue, MesioTongue, DistantLip, MesioLip};
  const bool used = j < 2 || (j < 4 && (n == 4 || n == 5)) || (j >= 4 && n >= 6);
  return used ? (front ? kFront[j] : kBack[j]) : 0;
}

namespace {

// Casts a ray down the frame's z axis at a picture position, measured from the picture centre. The
// ray starts 1.0 above the crown's box, so it begins outside the mesh and the first hit is the
// topmost surface. A miss leaves hit alone.
bool CastWithLocator(vtkCellLocator* locator, const double bounds[6], double x, double y, CVector3d& hit) {
  const double fx = (x - kPictureCentre) * kPixelSize, fy = (y - kPictureCentre) * kPixelSize;
  double from[3] = {fx, fy, bounds[5] + 1.0}, to[3] = {fx, fy, bounds[4] - 1.0};
  double t = 0, at[3], pcoords[3];
  int subId = 0;
  if (!locator->IntersectWithLine(from, to, 1e-9, t, at, pcoords, subId)) return false;
  hit = CVector3d(at[0], at[1], at[2]);
  return true;
}

// One locator per crown serves all its casts.
vtkSmartPointer<vtkCellLocator> CrownLocator(vtkPolyData* frameCrown) {
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(frameCrown);
  locator->BuildLocator();
  return locator;
}

}  // namespace

bool CastAtPixel(vtkPolyData* frameCrown, double x, double y, CVector3d& hit) {
  if (!frameCrown || frameCrown->GetNumberOfCells() == 0) return false;
  double bounds[6];
  frameCrown->GetBounds(bounds);
  return CastWithLocator(CrownLocator(frameCrown), bounds, x, y, hit);
}

namespace {

// Snaps p to the closest crown vertex. p is copied before out is written, so a caller may pass one
// vector for both, as ConvertEntries does.
bool Nearest(vtkPointLocator* locator, vtkPolyData* crown, const CVector3d& p, CVector3d& out) {
  double q[3] = {p[0], p[1], p[2]};
  const vtkIdType id = locator->FindClosestPoint(q);
  if (id < 0) return false;
  double v[3];
  crown->GetPoint(id, v);
  out = CVector3d(v[0], v[1], v[2]);
  return true;
}

// A rejected entry leaves its key point out altogether, unlike a cast that misses, which gets a
// substitute place.
bool EntryPixel(const rapidjson::Value& entry, double& x, double& y) {
  if (!entry.IsArray() || entry.Size() < 2 || !entry[0].IsNumber() || !entry[1].IsNumber()) return false;
  x = entry[0].GetDouble();
  y = entry[1].GetDouble();
  return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

namespace {

// The tooth that touches the crown on its mesial (-1) or distal (+1) side:
// the neighbour in the quadrant, and across the midline the other central
// incisor; -1 for none among the crowns.
int NeighbourIndex(const std::vector<FrameCrown>& crowns, std::size_t index, int side) {
  // The units digit grows distally: 14 gives 15 for side +1 and 13 for side -1. Tooth 18 has
  // nothing behind it, so wanted is 0, which is no FDI number. At the midline 11 pairs with 21 and
  // 31 with 41.
  const int q = crowns[index].fdi / 10, n = crowns[index].fdi % 10;
  int wanted = 0;
  if (side > 0)
    wanted = n < 8 ? q * 10 + n + 1 : 0;
  else if (n > 1)
    wanted = q * 10 + n - 1;
  else
    wanted = (q % 2 ? q + 1 : q - 1) * 10 + 1;
  for (std::size_t k = 0; k < crowns.size(); ++k)
    if (crowns[k].fdi == wanted && crowns[k].crown && crowns[k].crown->GetNumberOfPoints()) return static_cast<int>(k);
  return -1;
}

// Contacts lie in the biting third of a crown: never lower than this share
// of its height (a crown widest at the gum line touches its neighbour there).
constexpr double kContactLevel = 0.68;

// A neighbour farther than this is no contact.
constexpr double kContactReach = 2.0;

// The vertex of `crown` at least `above` high nearest to `other` (both in the
// crown's frame), among those within kContactReach of the other's bounds;
// false when there is none.
bool TouchingVertex(vtkPolyData* crown, vtkPolyData* other, double above, CVector3d& out) {
  double box[6];
  // The widened box rejects far vertices before the costlier closest-point search; if none passes,
  // the caller falls back to the crown's end.
  other->GetBounds(box);
  vtkNew<vtkPointLocator> locator;
  locator->SetDataSet(other);
  locator->BuildLocator();
  double best = std::numeric_limits<double>::max();
  for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
    double p[3], q[3];
    crown->GetPoint(i, p);
    if (p[2] < above) continue;
    bool near = true;
    for (int k = 0; k < 3 && near; ++k)
      near = p[k] > box[2 * k] - kContactReach && p[k] < box[2 * k + 1] + kContactReach;
    if (!near) continue;
    const vtkIdType j = locator->FindClosestPoint(p);
    if (j < 0) continue;
    other->GetPoint(j, q);
    const double d = vtkMath::Distance2BetweenPoints(p, q);
    if (d < best) best = d, out = CVector3d(p[0], p[1], p[2]);
  }
  return best < std::numeric_limits<double>::max();
}

// The other crown's points carried into this crown's frame through the mesh
// coordinates both share.
vtkSmartPointer<vtkPolyData> InFrameOf(const FrameCrown& self, const FrameCrown& other) {
  // With PostMultiply each added transform acts after the earlier ones: first from the other frame
  // to the mesh, then from the mesh to this frame.
  vtkNew<vtkTransform> toSelf;
  toSelf->PostMultiply();
  toSelf->Concatenate(other.toMesh);
  vtkNew<vtkTransform> inverse;
  inverse->DeepCopy(self.toMesh);
  inverse->Inverse();
  toSelf->Concatenate(inverse);
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  toSelf->TransformPoints(other.crown->GetPoints(), points);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  return mesh;
}

}  // namespace

// Moves heuristic estimates onto shape features, in place and in the crown's own frame: an
// incisor's corner, the contact with a neighbour, or a cusp tip. A point for which no vertex
// qualifies keeps its estimate. The whole crown list is needed for the contact search.
void RefineOnCrown(std::map<int, CVector3d>& points, std::size_t index, const std::vector<FrameCrown>& crowns) {
  const FrameCrown& c = crowns[index];
  vtkPolyData* crown = c.crown;
  if (!crown || crown->GetNumberOfPoints() == 0) return;
  double b[6];
  crown->GetBounds(b);
  const int q = c.fdi / 10, n = c.fdi % 10;
  // In this frame mesial is +x for quadrants 1 and 3 and -x for 2 and 4; +y is the lip side and +z
  // the biting end.
  const double mesial = q == 1 || q == 3 ? 1.0 : -1.0;
  const double cx = 0.5 * (b[0] + b[1]), cy = 0.5 * (b[2] + b[3]), height = b[5] - b[4];
  const auto vertex = [&](vtkIdType i) {
    double p[3];
    crown->GetPoint(i, p);
    return CVector3d(p[0], p[1], p[2]);
  };
  // The vertex farthest along x * sign among those at least `above` high.
  const auto end = [&](double sign, double above, CVector3d& out) {
    double best = -std::numeric_limits<double>::max();
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
      const CVector3d p = vertex(i);
      if (p[2] >= above && p[0] * sign > best) best = p[0] * sign, out = p;
    }
    return best > -std::numeric_limits<double>::max();
  };
  for (auto& [type, p] : points) {
    const bool m = type == Mesio || type == MesioLip || type == MesioTongue;
    const bool d = type == Distant || type == DistantLip || type == DistantTongue;
    const bool lip = type == Lip || type == MesioLip || type == DistantLip;
    const bool tongue = type == Tongue || type == MesioTongue || type == DistantTongue;
    if (type == Mesio || type == Distant) {
      const double sign = type == Mesio ? mesial : -mesial;
      if (n <= 2) {
        // The incisal corner: the end of the top band of the crown.
        end(sign, b[5] - 0.1 * height, p);
        continue;
      }
      const int neighbour = NeighbourIndex(crowns, index, type == Mesio ? -1 : 1);
      CVector3d touching;
      // For a crown from z = 0 to z = 10, only vertices at 6.8 or higher can be the contact.
      const double above = b[4] + kContactLevel * height;
      // Each FrameCrown has a frame of its own, so the neighbour is brought into this one before
      // distances are taken. Without a contact, the outermost vertex above the same level stands
      // in.
      if (neighbour >= 0 && TouchingVertex(crown, InFrameOf(c, crowns[neighbour]), above, touching))
        p = touching;
      else
        end(sign, above, p);
      continue;
    }
    if (!lip && !tongue) continue;
    // A cusp tip: the highest vertex near the estimate, on the slot's side
    // of the crown's middle.
    const double reach = 0.3 * std::max(b[1] - b[0], b[3] - b[2]);
    // reach is a horizontal radius: a crown 10 by 8 is searched 3.0 around the estimate, so a
    // higher cusp farther off cannot win.
    double best = -std::numeric_limits<double>::max();
    CVector3d tip = p;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
      const CVector3d v = vertex(i);
      if ((lip && v[1] < cy) || (tongue && v[1] > cy)) continue;
      // The product is positive on the mesial half, which keeps corner points on their own half;
      // plain Lip and Tongue points may lie on either.
      if ((m && (v[0] - cx) * mesial < 0) || (d && (v[0] - cx) * mesial > 0)) continue;
      if (std::hypot(v[0] - p[0], v[1] - p[1]) > reach) continue;
      if (v[2] > best) best = v[2], tip = v;
    }
    p = tip;
  }
}

// Turns the predictor's flat array into points by tooth, in mesh coordinates. Entries i * 8 to i *
// 8 + 7 belong to crowns[i], and a crown without a mesh still takes up its eight. Pixels are cast
// and snapped, the mesial and distal pair is corrected, and heuristic estimates are refined before
// leaving the crown's frame.
AIProcessFB::KeyPointMap ConvertEntries(const rapidjson::Value& data, const std::vector<FrameCrown>& crowns) {
  AIProcessFB::KeyPointMap result;
  if (!data.IsArray()) return result;
  for (std::size_t i = 0; i < crowns.size(); ++i) {
    const FrameCrown& c = crowns[i];
    // Stops at the first crown whose entries are incomplete: with 3 crowns and 20 entries, crowns
    // 0 and 1 are converted, while crown 2 would need 24.
    if ((i + 1) * 8 > data.Size()) break;
    if (!c.crown || c.crown->GetNumberOfPoints() == 0) continue;
    vtkNew<vtkPointLocator> points;
    points->SetDataSet(c.crown);
    points->BuildLocator();
    double b[6];
    c.crown->GetBounds(b);
    const vtkSmartPointer<vtkCellLocator> cells = c.crown->GetNumberOfCells() ? CrownLocator(c.crown) : nullptr;
    const int q = c.fdi / 10, n = c.fdi % 10;
    const bool mesialAtMax = q == 1 || q == 3;
    const double mx = mesialAtMax ? b[1] : b[0], dx = mesialAtMax ? b[0] : b[1];
    std::map<int, CVector3d> frame;
    for (int j = 0; j < 8; ++j) {
      const rapidjson::Value& entry = data[static_cast<rapidjson::SizeType>(i * 8 + j)];
      const int type = SlotType(c.fdi, j);
      double x = 0, y = 0;
      if (!type || !EntryPixel(entry, x, y)) continue;
      CVector3d p;
      if (cells && CastWithLocator(cells, b, x, y, p)) {
        // Raising the hit to the box top before snapping draws an incisor's two points towards the
        // biting edge instead of the face under the pixel.
        if ((type == Mesio || type == Distant) && n <= 2) p[2] = b[5];
        // Key points sit on crown vertices, which the later steps look up.
        Nearest(points, c.crown, p, p);
      } else {
        // Without a hit the point is placed by its type alone, at the matching end, side or corner
        // of the box top, and then snapped. MesioLip in quadrant 1 starts from (b[1], b[3], b[5]).
        const bool m = type == Mesio || type == MesioLip || type == MesioTongue;
        const bool d = type == Distant || type == DistantLip || type == DistantTongue;
        const bool lip = type == Lip || type == MesioLip || type == DistantLip;
        const bool tongue = type == Tongue || type == MesioTongue || type == DistantTongue;
        const CVector3d place(m ? mx : d ? dx : 0.0, lip ? b[3] : tongue ? b[2] : 0.0, b[5]);
        if (!Nearest(points, c.crown, place, p)) continue;
      }
      frame[type] = p;
    }
    if (frame.count(Mesio) && frame.count(Distant)) {
      CVector3d m = frame[Mesio], d = frame[Distant];
      const double length = (m - d).Length();
      bool changed = false;
      // Mesio must lie on the mesial side: in quadrant 1, M at x = -3 and D at x = 3 change
      // places.
      if ((mesialAtMax && d[0] > m[0]) || (!mesialAtMax && m[0] > d[0])) {
        std::swap(m, d);
        changed = true;
      }
      if (n == 3) {
        const double width = b[1] - b[0];
        // Canine points closer than 60% of the crown's width are pushed apart evenly to 80%: with
        // width 8 and length 4, h is 0.5 * (6.4 - 4) = 1.2 and they end 6.4 apart. Below a length
        // of 0.5 the x axis gives the direction, which also avoids a division by zero.
        if (length < 0.6 * width) {
          // From D towards M; mesial is +x in quadrants 1 and 3.
          CVector3d u = length < 0.5 ? CVector3d(mesialAtMax ? 1.0 : -1.0, 0, 0) : (m - d) / length;
          const double h = 0.5 * (0.8 * width - length);
          m += u * h;
          d -= u * h;
          changed = true;
        }
        if (std::abs(m[2] - d[2]) > 0.5) {
          if (m[2] < d[2])
            m[2] = d[2];
          else
            d[2] = m[2];
          changed = true;
        }
      }
      // The shifted points may have left the surface, and later steps look them up as vertices.
      if (changed) {
        CVector3d snapped;
        if (Nearest(points, c.crown, m, snapped)) frame[Mesio] = snapped;
        if (Nearest(points, c.crown, d, snapped)) frame[Distant] = snapped;
      }
    }
    if (c.fromHeuristic) RefineOnCrown(frame, i, crowns);
    // This creates the tooth's entry at once; it is erased below if still empty, so each tooth in
    // the map has a point.
    auto& out = result[c.toothId];
    for (const auto& [type, p] : frame) {
      double in[3] = {p[0], p[1], p[2]}, w[3];
      c.toMesh->TransformPoint(in, w);
      out[type] = CVector3d(w[0], w[1], w[2]);
    }
    if (out.empty()) result.erase(c.toothId);
  }
  return result;
}

}  // namespace localkp

namespace {

const char kKeyPointsFile[] = "UserDataInfo/KeyPoints.dat";

vtkSmartPointer<vtkPolyData> Transformed(vtkPolyData* mesh, vtkTransform* transform) {
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(transform);
  filter->Update();
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(filter->GetOutput());
  return copy;
}

// Success is judged by the folder being there, since create_directories returns false for one that
// already exists.
bool MakeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(fs::u8path(path), error);
  return fs::is_directory(fs::u8path(path), error);
}

}  // namespace

// Copies the crown into the frame its pixels are cast in: point 1 of the tooth's coordinate system
// is the origin, axes 1 and 2 are x and y. toMesh leads back to mesh coordinates.
localkp::FrameCrown localkp::MakeFrameCrown(ToothObject* tooth, int toothId) {
  FrameCrown crown;
  crown.toothId = toothId;
  crown.fdi = ToothIDToFDI(toothId);
  // A tooth without a crown still takes its eight entries, and gets no points.
  if (!tooth->GetCrownPolyData() || !tooth->GetCoordinateSystem()) return crown;
  const CoordinateSystem* frame = tooth->GetCoordinateSystem();
  auto toFrame = CTransformAssistant::CreateWorldToLocalTrans(frame->GetPoint(1), frame->GetAxis1(), frame->GetAxis2());
  crown.crown = Transformed(tooth->GetCrownPolyData(), toFrame);
  crown.toMesh = vtkSmartPointer<vtkTransform>::New();
  crown.toMesh->DeepCopy(toFrame);
  crown.toMesh->Inverse();
  return crown;
}

// Starts a new run, dropping the previous one's record. Stored key points end it early with stored
// set; otherwise each tooth drawn adds one picture and one crown together, so an index means the
// same tooth in both lists.
void AIProcessFB::SaveSingleToothPicture() {
  *m_localRun = LocalRun();
  if (!m_molvraData || WorkPath().empty()) return;
  std::string text;
  if (keypoints::ReadTextFile(WorkPath() + kKeyPointsFile, text)) keypoints::ParseJsonText(text, *m_AiDataInfo);
  if (m_AiDataInfo->IsObject()) {
    const auto list = m_AiDataInfo->FindMember("keyPoints");
    // An empty list is no key points: the models run again.
    if (list != m_AiDataInfo->MemberEnd() && list->value.IsArray() && !list->value.Empty()) {
      m_localRun->stored = true;
      return;
    }
  }
  if (!CaseIdUsable() || !m_PictureRenderWindow) {
    LOG_WARNING(" case id refused or no picture window: no tooth pictures");
    return;
  }
  const std::string folder = WorkPath() + "AI_data/images/";
  if (!MakeFolders(folder)) {
    LOG_WARNING(" picture folder not made: no tooth pictures");
    return;
  }
  MouthObject* mouth = m_molvraData->GetMouthObject();
  auto input = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  m_PictureRenderer->AddActor(actor);
  // The pictures only feed this opening's key-point run, and an opening
  // without stored key points makes them again: each is still renamed into
  // place whole, but not waited onto the disk (two syncs a tooth).
  SafeFileWriter::DeferredFlush picturesAreScratch;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || !tooth->GetCrownPolyData() || !tooth->GetCoordinateSystem()) continue;
    const int fdi = ToothIDToFDI(id);
    const CoordinateSystem* frame = tooth->GetCoordinateSystem();
    const CVector3d origin = frame->GetPoint(1);
    // The second axis is negated here but not in MakeFrameCrown: picture rows count downwards, so
    // a growing row then runs along the crown frame's +y, as CastWithLocator assumes.
    auto picture = CTransformAssistant::CreateWorldToLocalTrans(origin, frame->GetAxis1(), -frame->GetAxis2());
    vtkSmartPointer<vtkPolyData> shown = Transformed(tooth->GetCrownPolyData(), picture);
    MirrorPolyDataXOY(shown);
    input->DeepCopy(shown);
    mapper->Modified();
    m_PictureRenderWindow->Render();
    vtkNew<vtkWindowToImageFilter> capture;
    capture->SetInput(m_PictureRenderWindow);
    capture->SetInputBufferTypeToRGB();
    capture->ReadFrontBufferOff();
    capture->Update();
    vtkNew<vtkJPEGWriter> writer;
    writer->SetInputConnection(capture->GetOutputPort());
    writer->WriteToMemoryOn();
    writer->Write();
    vtkUnsignedCharArray* bytes = writer->GetResult();
    const std::string path = folder + m_molvraData->GetCaseId() + "_" + std::to_string(fdi) + ".jpg";
    SafeFileWriter file(path);
    // A tooth counts only after encoded bytes, an open file and a completed commit; a failure at
    // any point keeps it out of both lists.
    bool written = bytes && bytes->GetNumberOfTuples() > 0 && file.IsOpen();
    if (written) {
      file.Stream().write(reinterpret_cast<const char*>(bytes->GetPointer(0)), bytes->GetNumberOfTuples());
      written = file.Commit();
    }
    if (!written) {
      LOG_WARNING(" tooth ", fdi, ": picture not written");
      continue;
    }
    // The worker's own copy, in the plain frame the picture rows run along.
    m_localRun->pictures.push_back(path);
    m_localRun->crowns.push_back(localkp::MakeFrameCrown(tooth, id));
  }
  m_PictureRenderer->RemoveActor(actor);
}

// Needs SaveSingleToothPicture to have filled m_localRun. Stored points are placed as they are,
// otherwise pictures are predicted, placed and saved. The steps given to HandOver depend on their
// order: saving checks m_KeyPoints, so the placing handed over inside CalcKeyPointsFromLocalAI has
// to come first.
void AIProcessFB::LoadDataInfoFromLocalAI() {
  if (m_localRun->stored) {
    HandOver([this] {
      const auto list =
          m_AiDataInfo->IsObject() ? m_AiDataInfo->FindMember("keyPoints") : rapidjson::Value::MemberIterator();
      if (m_AiDataInfo->IsObject() && list != m_AiDataInfo->MemberEnd()) SetKeyPoints(list->value);
    });
  } else if (!m_localRun->pictures.empty()) {
    CalcKeyPointsFromLocalAI();
    // Stored as the run's only content; a run that placed nothing writes no
    // file, so that the next opening tries again.
    HandOver([this] {
      if (m_KeyPoints.empty()) return;
      m_AiDataInfo->SetObject();
      SaveKeyPointsToJsonFile(WorkPath() + kKeyPointsFile);
    });
  }
  // Last, after the spheres of this run exist: shown when the user has
  // switched the key points on (a Ctrl+E that restarted the block).
  HandOver([this] {
    if (!m_IsKeyPointsVisible) return;
    SetVisibleKeyPoints(true);
    Render();
  });
}

// The predictor is created on first use and kept. An answer that does not parse or has no data
// member ends the run without points.
void AIProcessFB::CalcKeyPointsFromLocalAI() {
  if (!m_KeyPointPredictor)
    m_KeyPointPredictor = std::make_unique<KeyPointPredictor>(ProgramDataPath("keyPointsModel\\"));
  std::vector<std::string> pictures = m_localRun->pictures;
  // Crowns whose picture is served by the heuristic backend are marked here; only those go through
  // RefineOnCrown.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    LOG_INFO(" picture to the predictor: ", pictures[i]);
    if (i < m_localRun->crowns.size())
      m_localRun->crowns[i].fromHeuristic =
          m_KeyPointPredictor->Backend(KeyPointPredictor::ModelIndexOfPath(pictures[i])) == "heuristic";
  }
  // The answer is a JsonCpp value while the conversion reads RapidJSON, so it passes through text.
  // document must outlive the conversion, which reads from inside it.
  const Json::Value result = m_KeyPointPredictor->Predict(pictures);
  Json::StreamWriterBuilder builder;
  const std::string text = Json::writeString(builder, result);
  rapidjson::Document document;
  if (!keypoints::ParseJsonText(text, document) || !document.IsObject()) return;
  auto data = document.FindMember("data");
  if (data == document.MemberEnd()) return;
  CovertKeyPoints2DTo3D(data->value);
}

// Only the placing is handed over. The lambda takes the points by value, since the local map is
// gone once this method returns.
void AIProcessFB::CovertKeyPoints2DTo3D(rapidjson::Value& data) {
  KeyPointMap points = localkp::ConvertEntries(data, m_localRun->crowns);
  HandOver([this, points] { PlaceKeyPoints(points); });
}

namespace {

CVector3d BoundsCentre(vtkPolyData* mesh) {
  double b[6];
  mesh->GetBounds(b);
  return CVector3d(0.5 * (b[0] + b[1]), 0.5 * (b[2] + b[3]), 0.5 * (b[4] + b[5]));
}

}  // namespace

// Gives the jaw's seeds right-angled frames and copies them to the teeth. Axis 1 follows the arch,
// from the Mesio and Distant points if both exist, otherwise from a neighbouring crown's centre.
// The walk ends at the first seed without crown points, and later seeds keep their frames.
void AIProcessFB::UpdateToothCoordinate(ArchType arch) {
  if (!m_molvraData) return;
  SeedObject* seeds = m_molvraData->GetSeedObject(arch);
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  const int count = seeds->GetSeedCount();
  const CVector3d up = arch == kUpperArch ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
  for (int i = 0; i < count; ++i) {
    SeedInfo& seed = seeds->GetSeed(i);
    if (!seed.crown || seed.crown->GetNumberOfPoints() == 0) return;
    const CVector3d centre = BoundsCentre(seed.crown);
    CVector3d a1, a3 = up;
    bool haveAxis1 = false;
    // The direction from this crown to the next one, or, for the last seed
    // of the walk, from the previous one; a jaw of one seed has neither.
    const auto hasCrown = [&](int k) {
      vtkPolyData* crown = seeds->GetSeed(k).crown;
      return crown && crown->GetNumberOfPoints() > 0;
    };
    // A seed followed by an empty crown also looks back to i - 1; for a lone seed that is -1 and
    // gives no direction.
    const int other = i + 1 < count && hasCrown(i + 1) ? i + 1 : i - 1;
    if (other >= 0) {
      const CVector3d next = BoundsCentre(seeds->GetSeed(other).crown);
      // Both cases run from the lower index to the higher, so the axis does not turn round at the
      // last seed.
      const CVector3d along = other > i ? next - centre : centre - next;
      if (along.Length() > 1e-9) {
        a1 = along.UnitVector();
        haveAxis1 = true;
      }
    }
    const auto points = m_KeyPoints.find(seed.toothId);
    if (points != m_KeyPoints.end() && points->second.count(Mesio) && points->second.count(Distant)) {
      const CVector3d p1 = points->second.at(Mesio), p2 = points->second.at(Distant);
      // Mesial changes direction along the arch at the midline. Swapping the points there keeps
      // axis 1 running one way: tooth 3 takes Distant to Mesio, tooth 12 takes Mesio to Distant.
      const bool distalFirst = (seed.toothId >= 9 && seed.toothId <= 16) || seed.toothId >= 25;
      const CVector3d along = distalFirst ? p2 - p1 : p1 - p2;
      const CVector3d vertical = (p1 + p2) * 0.5 - centre;
      if (along.Length() > 1e-9) {
        a1 = along.UnitVector();
        haveAxis1 = true;
      }
      if (vertical.Length() > 1e-9) {
        a3 = vertical.UnitVector();
        if (CCommonMethod::AngleOfTwoVector(up, a3) > 90.0) a3 = a3 * -1.0;
      }
    }
    if (!haveAxis1) continue;  // nothing to take the first axis from: seed and frame stay
    // a1 is rebuilt from a2 and a3, so a3 is kept and a1 gives way to make the frame right-angled.
    // If the two inputs are nearly parallel, their cross product has no usable length and the seed
    // is skipped.
    CVector3d a2 = a3.CrossVector(a1);
    if (a2.Length() < 1e-9) continue;
    a2 = a2.UnitVector();
    a1 = a2.CrossVector(a3).UnitVector();
    seeds->SetToothCoordinate(i, a1, a2, a3);
    if (renderer) {
      auto line = CCommonMethod::CreateLine(centre, centre + a1 * 10.0, 0.2, 1, 0, 0, 1);
      renderer->AddActor(line);
      m_ToothCoordinateLines.push_back(line);
    }
    ToothObject* tooth = mouth ? mouth->GetToothObject(seed.toothId) : nullptr;
    if (tooth && tooth->GetCoordinateSystem()) tooth->GetCoordinateSystem()->SetFrame(centre, a1, a2, a3);
  }
}
