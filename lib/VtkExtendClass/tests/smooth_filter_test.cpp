/*
 * Compares a smoothing filter with VTK's vtkSmoothPolyDataFilter where the two share settings, and
 * tests separately what it adds: the cell and point id lists and the interior switch. The
 * synthetic meshes are renumbered where ids have to follow the cells, and shaken where a regular
 * grid would offer little to smooth. SmoothCellIds works both ways: set before Update it limits
 * the work to a region, and left unset it is filled with the polygons that were smoothed.
 * SmoothPointIds reports the points of the last run that did any smoothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkExecutive.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSmoothPolyDataFilter.h>

#include "VtkExtendClass/vtkVkSmoothPolyDataFilter.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"

namespace {

using molvra::test::MakeGridCube;
using molvra::test::MakeScanSurface;

// The mesh with its points renumbered in the order the cells first meet
// them, so that a walk along the cells and a walk along the ids agree.
vtkSmartPointer<vtkPolyData> InCellOrder(vtkPolyData* mesh) {
  // Maps an old point id to its new one. Cells (5, 2, 9) and (2, 7, 9) become (0, 1, 2) and (1, 3,
  // 2).
  std::map<vtkIdType, vtkIdType> renumber;
  vtkNew<vtkPoints> points;
  // Doubles keep the source coordinates unrounded, which the tight tolerances and exact
  // comparisons below build on.
  points->SetDataTypeToDouble();
  vtkNew<vtkCellArray> polys;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    std::vector<vtkIdType> ids;
    for (vtkIdType k = 0; k < npts; ++k) {
      // The map's size before the insertion is the next free id. For a point already met, emplace
      // changes nothing and returns the existing entry.
      auto [it, added] = renumber.emplace(pts[k], static_cast<vtkIdType>(renumber.size()));
      // Appending only on the first meeting keeps a point's position in the list equal to its new
      // id. Points that no cell uses are dropped.
      if (added) points->InsertNextPoint(mesh->GetPoint(pts[k]));
      ids.push_back(it->second);
    }
    polys->InsertNextCell(npts, ids.data());
  }
  // Only points and polygons are carried over; point data of the source mesh does not reach the
  // result.
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(polys);
  return out;
}

// Every point shifted a little by a fixed pattern, so that a regular grid
// has something to smooth.
vtkSmartPointer<vtkPolyData> Jittered(vtkSmartPointer<vtkPolyData> mesh) {
  // Works in place and returns the same mesh, so the caller's own pointer sees the shifted points
  // too.
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    // Each coordinate moves by at most 0.05. The sine depends only on the point id and the axis,
    // so every run gets the same mesh.
    for (int k = 0; k < 3; ++k) p[k] += 0.05 * std::sin(1.7 * i + 2.3 * k);
    mesh->GetPoints()->SetPoint(i, p);
  }
  return mesh;
}

// Copies the coordinates out so that == compares values; comparing the pointers GetPoint returns
// would compare addresses.
std::array<double, 3> Coords(const double* p) { return {p[0], p[1], p[2]}; }

// Finds the points on edges that only one polygon uses. For triangles (0, 1, 2) and (0, 2, 3) the
// edge 0-2 is counted twice and the other four once, so all four points are border points.
std::set<vtkIdType> BorderPoints(vtkPolyData* mesh) {
  std::map<std::pair<vtkIdType, vtkIdType>, int> use;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    for (vtkIdType k = 0; k < npts; ++k) {
      // The modulo closes the ring: a triangle's last edge runs from its third point back to its
      // first.
      const vtkIdType a = pts[k], b = pts[(k + 1) % npts];
      // Neighbouring polygons usually run along a shared edge in opposite directions; putting the
      // smaller id first makes both count the same edge.
      ++use[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::set<vtkIdType> border;
  for (const auto& [edge, count] : use)
    if (count == 1) border.insert({edge.first, edge.second});
  return border;
}

// One row of settings, written once for each filter because the two setter functions take
// different types.
struct Settings {
  const char* name;
  std::function<void(vtkSmoothPolyDataFilter*)> vtk;
  std::function<void(vtkVkSmoothPolyDataFilter*)> ours;
};

// Expands to two lambdas separated by a comma, filling the vtk and ours fields of a row. The macro
// puts f-> before the first call only, so each further call in the argument has to bring its own.
#define BOTH(call) [](vtkSmoothPolyDataFilter* f) { f->call; }, [](vtkVkSmoothPolyDataFilter* f) { f->call; }

TEST(VkSmoothFilterTest, WithoutAnIdListItMatchesVtksFilter) {
  const Settings settings[] = {
      {"defaults", [](vtkSmoothPolyDataFilter*) {}, [](vtkVkSmoothPolyDataFilter*) {}},
      {"the older polishing step's settings",
       [](vtkSmoothPolyDataFilter* f) {
         f->SetNumberOfIterations(15);
         f->SetRelaxationFactor(0.05);
         f->BoundarySmoothingOff();
         f->FeatureEdgeSmoothingOff();
       },
       [](vtkVkSmoothPolyDataFilter* f) {
         f->SetNumberOfIterations(15);
         f->SetRelaxationFactor(0.05);
         f->BoundarySmoothingOff();
         f->FeatureEdgeSmoothingOff();
       }},
      {"feature edges at 30 degrees", BOTH(FeatureEdgeSmoothingOn(); f->SetFeatureAngle(30); f->SetEdgeAngle(40))},
      {"strong relaxation with a convergence stop",
       BOTH(SetRelaxationFactor(0.3); f->SetNumberOfIterations(200); f->SetConvergence(1e-4))},
      {"error scalars and vectors in double precision",
       BOTH(GenerateErrorScalarsOn(); f->GenerateErrorVectorsOn(); f->SetOutputPointsPrecision(1))},
  };
  // Both meshes are renumbered because the end of the loop expects the reported point ids to be 0,
  // 1, 2 and so on, which holds only if the cells first meet the points in that order.
  const std::pair<const char*, vtkSmartPointer<vtkPolyData>> meshes[] = {
      {"jaw", InCellOrder(MakeScanSurface(6000))},
      {"cube", Jittered(InCellOrder(MakeGridCube(4.0, 5)))},
  };
  for (const auto& [meshName, mesh] : meshes) {
    for (const auto& s : settings) {
      SCOPED_TRACE(std::string(meshName) + ": " + s.name);
      vtkNew<vtkSmoothPolyDataFilter> reference;
      reference->SetInputData(mesh);
      s.vtk(reference);
      reference->Update();
      vtkNew<vtkVkSmoothPolyDataFilter> filter;
      filter->SetInputData(mesh);
      s.ours(filter);
      filter->Update();

      vtkPolyData* want = reference->GetOutput();
      vtkPolyData* got = filter->GetOutput();
      // Equal counts are asserted first, since the loops below use the reference's ids to read the
      // other output.
      ASSERT_EQ(got->GetNumberOfPoints(), want->GetNumberOfPoints());
      EXPECT_EQ(got->GetPoints()->GetDataType(), want->GetPoints()->GetDataType());
      // Largest distance the reference moved a point from the input. Without this check the two
      // filters would also agree if neither did anything.
      double moved = 0.0;
      for (vtkIdType i = 0; i < want->GetNumberOfPoints(); ++i) {
        double a[3], b[3], c[3];
        want->GetPoint(i, a);
        got->GetPoint(i, b);
        mesh->GetPoint(i, c);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(b[k], a[k], 1e-12) << "point " << i;
        moved = std::max(moved, std::sqrt(vtkMath::Distance2BetweenPoints(a, c)));
      }
      EXPECT_GT(moved, 1e-4) << "the reference moved nothing";
      EXPECT_EQ(got->GetNumberOfPolys(), want->GetNumberOfPolys());
      // Float arrays of the distances moved: equal to a float's last digit.
      for (const char* array : {"scalars", "vectors"}) {
        vtkDataArray* w =
            std::string(array) == "scalars" ? want->GetPointData()->GetScalars() : want->GetPointData()->GetVectors();
        vtkDataArray* g =
            std::string(array) == "scalars" ? got->GetPointData()->GetScalars() : got->GetPointData()->GetVectors();
        // Both outputs must have the array or both must lack it; where both lack it, there is
        // nothing to compare.
        ASSERT_EQ(g == nullptr, w == nullptr) << array;
        if (!w) continue;
        ASSERT_EQ(g->GetNumberOfTuples(), w->GetNumberOfTuples());
        ASSERT_EQ(g->GetNumberOfComponents(), w->GetNumberOfComponents());
        for (vtkIdType i = 0; i < w->GetNumberOfTuples(); ++i)
          for (int k = 0; k < w->GetNumberOfComponents(); ++k)
            ASSERT_NEAR(g->GetComponent(i, k), w->GetComponent(i, k), 1e-9) << array << " " << i;
      }
      // Every polygon was listed and every point reported, in id order.
      ASSERT_EQ(filter->SmoothCellIds->GetNumberOfIds(), mesh->GetNumberOfPolys());
      ASSERT_EQ(filter->SmoothPointIds->GetNumberOfIds(), mesh->GetNumberOfPoints());
      for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) ASSERT_EQ(filter->SmoothPointIds->GetId(i), i);
    }
  }
}

TEST(VkSmoothFilterTest, DefaultsAndPrintedSettingsAreVtks) {
  vtkNew<vtkSmoothPolyDataFilter> reference;
  vtkNew<vtkVkSmoothPolyDataFilter> filter;
  // Defaults are compared with a live VTK object rather than with written numbers, so the test
  // follows whatever VTK version is in use.
  EXPECT_EQ(filter->GetConvergence(), reference->GetConvergence());
  EXPECT_EQ(filter->GetNumberOfIterations(), reference->GetNumberOfIterations());
  EXPECT_EQ(filter->GetRelaxationFactor(), reference->GetRelaxationFactor());
  EXPECT_EQ(filter->GetFeatureEdgeSmoothing(), reference->GetFeatureEdgeSmoothing());
  EXPECT_EQ(filter->GetFeatureAngle(), reference->GetFeatureAngle());
  EXPECT_EQ(filter->GetEdgeAngle(), reference->GetEdgeAngle());
  EXPECT_EQ(filter->GetBoundarySmoothing(), reference->GetBoundarySmoothing());
  EXPECT_EQ(filter->GetGenerateErrorScalars(), reference->GetGenerateErrorScalars());
  EXPECT_EQ(filter->GetGenerateErrorVectors(), reference->GetGenerateErrorVectors());
  EXPECT_EQ(filter->GetOutputPointsPrecision(), reference->GetOutputPointsPrecision());
  EXPECT_TRUE(filter->GetInteriorSmoothing());
  EXPECT_STREQ(filter->GetClassName(), "vtkVkSmoothPolyDataFilter");
  EXPECT_EQ(filter->GetNumberOfInputPorts(), 2);

  // Clamped as VTK clamps.
  reference->SetConvergence(3);
  // The four values set here lie outside their ranges. Both filters get the same ones, and the
  // printed text below shows whether they were limited alike; a convergence of 3, for example,
  // prints as 1.
  filter->SetConvergence(3);
  reference->SetEdgeAngle(-5);
  filter->SetEdgeAngle(-5);
  reference->SetFeatureAngle(500);
  filter->SetFeatureAngle(500);
  reference->SetNumberOfIterations(-2);
  filter->SetNumberOfIterations(-2);

  // Print starts with details that differ between any two objects, such as the modification time,
  // so the comparison begins at the first setting. If that label were missing, substr would throw
  // and fail the test.
  auto settingsLines = [](vtkObject* o) {
    std::ostringstream out;
    o->Print(out);
    const std::string text = out.str();
    return text.substr(text.find("  Convergence: "));
  };
  EXPECT_EQ(settingsLines(filter), settingsLines(reference));
  const std::string printed = settingsLines(filter);
  EXPECT_NE(printed.find("Convergence: 1\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Source (none)\n"), std::string::npos) << printed;
  // The interior switch must stay out of the printout, as VTK's filter has no such line and the
  // texts have to be equal.
  EXPECT_EQ(printed.find("Interior"), std::string::npos) << printed;
}

TEST(VkSmoothFilterTest, NoIterationsOrNoRelaxationPassTheInputThrough) {
  auto mesh = InCellOrder(MakeScanSurface(2000));
  vtkNew<vtkVkSmoothPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->Update();
  // Holding a reference keeps the first run's list alive, so the pointer comparison below can't be
  // misled by a new list at a reused address.
  vtkSmartPointer<vtkIdList> earlier = filter->SmoothPointIds;
  ASSERT_EQ(earlier->GetNumberOfIds(), mesh->GetNumberOfPoints());
  // The rows run in turn on one filter. The second sets the iterations back to 20, so that the
  // zero relaxation factor alone is what stops the smoothing.
  const std::function<void()> rows[] = {
      [&] { filter->SetNumberOfIterations(0); },
      [&] {
        filter->SetNumberOfIterations(20);
        filter->SetRelaxationFactor(0.0);
      },
  };
  for (const auto& row : rows) {
    row();
    filter->Update();
    vtkPolyData* out = filter->GetOutput();
    ASSERT_EQ(out->GetNumberOfPoints(), mesh->GetNumberOfPoints());
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
      ASSERT_EQ(Coords(out->GetPoint(i)), Coords(mesh->GetPoint(i)));
    EXPECT_EQ(out->GetNumberOfPolys(), mesh->GetNumberOfPolys());
    // A pass-through run reports no points of its own: the list of the earlier run stays in place,
    // the same object with the same length.
    EXPECT_EQ(filter->SmoothPointIds, earlier);
    EXPECT_EQ(filter->SmoothPointIds->GetNumberOfIds(), mesh->GetNumberOfPoints());
  }
}

TEST(VkSmoothFilterTest, InteriorSmoothingOffMovesOnlyTheBorderChains) {
  // A jaw band: its border curves, so a chain there has somewhere to go.
  auto mesh = InCellOrder(MakeScanSurface(6000));
  // Taken from the input's edges without help from the filter, so the check doesn't depend on the
  // filter's own idea of a border.
  const std::set<vtkIdType> border = BorderPoints(mesh);
  vtkNew<vtkVkSmoothPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->InteriorSmoothingOff();
  filter->SetRelaxationFactor(0.2);
  filter->Update();
  int borderMoved = 0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    // Compared exactly, because an interior point has to keep its coordinates to the last bit.
    const bool moved = Coords(filter->GetOutput()->GetPoint(i)) != Coords(mesh->GetPoint(i));
    if (!border.count(i))
      ASSERT_FALSE(moved) << "interior point " << i;
    else
      borderMoved += moved;
  }
  // More than half of the border has to move, or a filter that leaves everything in place would
  // pass.
  EXPECT_GT(borderMoved, static_cast<int>(border.size()) / 2);
}

TEST(VkSmoothFilterTest, AListedRegionMovesOnlyItsOwnPoints) {
  auto mesh = MakeScanSurface(6000);
  vtkNew<vtkIdList> region;
  // 400 neighbouring ids, 2400 to 2799. The mesh keeps its own numbering here, so the expected
  // point order is worked out below.
  for (vtkIdType c = 2400; c < 2800; ++c) region->InsertNextId(c);
  // The region's points in the order its cells first meet them.
  std::vector<vtkIdType> order;
  std::set<vtkIdType> regionPoints;
  for (vtkIdType k = 0; k < region->GetNumberOfIds(); ++k) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(region->GetId(k), npts, pts);
    // The set's insert reports true only the first time a point is met, so points shared by cells
    // enter the order once.
    for (vtkIdType j = 0; j < npts; ++j)
      if (regionPoints.insert(pts[j]).second) order.push_back(pts[j]);
  }
  vtkNew<vtkVkSmoothPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->SetNumberOfIterations(15);
  filter->SetRelaxationFactor(0.05);
  filter->BoundarySmoothingOff();
  filter->FeatureEdgeSmoothingOff();
  // Has to be set before Update, which reads it to limit the smoothing to these cells.
  filter->SmoothCellIds = region;
  filter->Update();

  ASSERT_EQ(filter->SmoothPointIds->GetNumberOfIds(), static_cast<vtkIdType>(order.size()));
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(filter->SmoothPointIds->GetId(k), order[k]);
  // The caller's list must still be the same object afterwards, not one the filter put in its
  // place.
  EXPECT_EQ(filter->SmoothCellIds, region.Get());
  int moved = 0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    const bool changed = Coords(filter->GetOutput()->GetPoint(i)) != Coords(mesh->GetPoint(i));
    // Points of the region's cells may move; all others must keep their exact coordinates,
    // including those in cells next to the region.
    if (!regionPoints.count(i))
      ASSERT_FALSE(changed) << "point " << i << " outside the region";
    else
      moved += changed;
  }
  EXPECT_GT(moved, static_cast<int>(order.size()) / 2);
}

TEST(VkSmoothFilterTest, EmptyInputReportsNoDataAndSucceeds) {
  // Collects the error text. It is handed to the callback as a plain pointer, so it has to live as
  // long as the filter can report errors.
  struct Errors {
    std::string text;
  } errors;
  vtkNew<vtkCallbackCommand> onError;
  onError->SetClientData(&errors);
  // A lambda without captures converts to the function pointer VTK expects. For an ErrorEvent the
  // call data is the message text, and appending keeps every message if there are several.
  onError->SetCallback([](vtkObject*, unsigned long, void* client, void* call) {
    static_cast<Errors*>(client)->text += static_cast<const char*>(call);
  });
  vtkNew<vtkPolyData> empty;
  vtkNew<vtkVkSmoothPolyDataFilter> filter;
  filter->AddObserver(vtkCommand::ErrorEvent, onError);
  filter->SetInputData(empty);
  // Goes through the executive because its Update returns a status, which the filter's own does
  // not. An empty input reports an error, yet the run counts as successful.
  EXPECT_EQ(filter->GetExecutive()->Update(), 1);
  EXPECT_NE(errors.text.find("No data to smooth!"), std::string::npos) << errors.text;
  EXPECT_EQ(filter->GetOutput()->GetNumberOfPoints(), 0);
  // No smoothing has happened on this filter, so the list was never created; code that reads it
  // after an empty input has to expect null.
  EXPECT_EQ(filter->SmoothPointIds, nullptr);
}

}  // namespace
