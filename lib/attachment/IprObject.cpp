/*
 * Draws an IPR value as a label beside a tooth: text on a background image with an up and a down
 * triangle, a state button at the anchor and a line joining the two. InitActors must run first; it
 * derives the label point and adds the actors to the renderer. The anchor and label points are
 * kept in world space, and UpdatePosition projects them to pixels for the 2D parts, so it is
 * needed again after the view changes. The pick methods test pixel coordinates against those
 * placed parts. Side views get their own actors, which share the main actors' mappers.
 */
#include "attachment/IprObject.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <vtkCoordinate.h>
#include <vtkImageMapper.h>
#include <vtkImageResize.h>
#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <vtkViewport.h>

#include "core/ConsoleLog.h"

// Text actors measure and draw through the FreeType text renderer, which
// registers itself only when its module is initialised.
#include <vtkAutoInit.h>
VTK_MODULE_INIT(vtkRenderingFreeType);

namespace {

// Degrees about z of the default label direction, by tooth id.
constexpr float kDefaultAngles[33] = {0,   10,  10,  25,  30,  37,  45,  70, 90, 110, 135, 143, 150, 155, 170, 170, 180,
                                      170, 170, 155, 150, 143, 135, 110, 90, 80, 45,  37,  30,  25,  10,  10,  0};

constexpr int kStateButtonPixels = 20;

// The sign is dropped and one decimal is shown: -0.34 gives "0.3".
std::string ValueText(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1lf", std::fabs(x));
  return text;
}

// SetPosition then takes window pixels, the unit WorldToDisplay yields. In the default viewport
// coordinates, a viewport that does not start at the window's origin would shift the parts.
void ToDisplayCoordinates(vtkActor2D* actor) {
  actor->GetPositionCoordinate()->SetCoordinateSystemToDisplay();
  actor->GetPosition2Coordinate()->SetCoordinateSystemToDisplay();
}

// Rendered width and height of the text in the viewport, in pixels.
void TextSize(vtkTextActor* text, vtkViewport* viewport, double size[2]) {
  size[0] = size[1] = 0.0;
  if (!text || !viewport) return;
  double box[4] = {0, 0, 0, 0};
  text->GetBoundingBox(viewport, box);
  size[0] = box[1] - box[0];
  size[1] = box[3] - box[2];
}

std::string FindLabelFont() {
  if (!FcInit()) return {};
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
  if (!pattern) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* family = nullptr;
  FcChar8* path = nullptr;
  // A substitute of another family would not hold the CJK glyphs.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string(reinterpret_cast<const char*>(family)).find("WenQuanYi") != std::string::npos &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  // The strings returned by fontconfig belong to the pattern, so the path has to be copied into
  // file before the pattern is destroyed.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

// Stores its arguments and creates no actor, which is why many of the methods below test their
// actor for null.
IprObject::IprObject(vtkRenderer* renderer, const std::string& imageFolder, ToothID toothId, float value,
                     const CVector3d& anchor)
    : m_ToothId(toothId), m_Value(value), m_AnchorPoint(anchor), m_Renderer(renderer), m_ImageFolder(imageFolder) {}

// Takes out the six actors added to the main renderer. Side-view copies are not covered:
// AddToSubPort does not add them to a viewport, so whoever does must also remove them.
IprObject::~IprObject() {
  if (m_Renderer) {
    for (vtkProp* part : {static_cast<vtkProp*>(m_TextActor), static_cast<vtkProp*>(m_BackgroundActor),
                          static_cast<vtkProp*>(m_UpTriangleActor), static_cast<vtkProp*>(m_LowerTriangleActor),
                          static_cast<vtkProp*>(m_StateButtonActor), static_cast<vtkProp*>(m_LineActor)})
      if (part) m_Renderer->RemoveViewProp(part);
  }
}

const std::string& IprObject::LabelFontFile() {
  // The font lookup runs once per process and its result is kept, including an empty one when the
  // font is not found.
  static const std::string file = FindLabelFont();
  return file;
}

// Maps view types 0, 2, 3 and 4 to array slots 0 to 3. Any other type, 1 included, gives -1, which
// the sub-port methods must check before indexing.
int IprObject::GetSubPortIndex(int viewType) {
  switch (viewType) {
    case 0:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      return -1;
  }
}

// The order matters: the label point comes first because the creators place their parts by it, and
// the background precedes the triangles because their offsets use its height. Call this once per
// object, since each call adds six new actors.
void IprObject::InitActors() {
  ComputeDefaultPosition(m_AnchorPoint);
  CreateStateButtonActor(m_LabelPoint);
  CreateLineActor(m_AnchorPoint, m_LabelPoint);
  CreateBackgroundActor(m_LabelPoint);
  CreateTextActor(m_Value, m_LabelPoint);
  CreateUpTriangleActor(m_LabelPoint);
  CreateLowerTriangleActor(m_LabelPoint);
  // Moves the button to the anchor; CreateStateButtonActor has put it at the label point.
  UpdatePosition();
}

void IprObject::InitActors(float value, const CVector3d& anchor) {
  m_Value = value;
  m_AnchorPoint = anchor;
  InitActors();
}

void IprObject::ComputeDefaultPosition(const CVector3d& anchor) {
  const bool upper = GetArchTypeOfTooth(m_ToothId) == kUpperArch;
  const double a = (m_ToothId >= 0 && m_ToothId <= 32 ? kDefaultAngles[m_ToothId] : 0.0f) * M_PI / 180.0;
  // Ten units away horizontally and ten up or down by jaw. An upper tooth with a table angle of 90
  // degrees gets the offset (0, -10, 10); an id outside 0-32 uses angle 0.
  m_LabelPoint = anchor + CVector3d(-10.0 * std::cos(a), -10.0 * std::sin(a), upper ? 10.0 : -10.0);
}

vtkSmartPointer<vtkImageData> IprObject::ReadImage(const std::string& name, bool resize, int size[2]) const {
  const std::string path = m_ImageFolder + "images/toothid/" + name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    LOG_WARNING("IPR label image missing: ", path);
    size[0] = size[1] = 0;
    // An empty image with size 0 is returned instead of null, so the callers can build an actor
    // without a check.
    return vtkSmartPointer<vtkImageData>::New();
  }
  vtkNew<vtkPNGReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  vtkSmartPointer<vtkImageData> image = reader->GetOutput();
  if (resize) {
    vtkNew<vtkImageResize> resizer;
    resizer->SetInputData(image);
    resizer->SetOutputDimensions(kStateButtonPixels, kStateButtonPixels, 1);
    resizer->Update();
    image = resizer->GetOutput();
  }
  int extent[6] = {0, -1, 0, -1, 0, -1};
  image->GetExtent(extent);
  // The size is the highest pixel index, not the pixel count: the 20-pixel button yields 19. An
  // empty image's -1 is raised to 0.
  size[0] = std::max(0, extent[1]);
  size[1] = std::max(0, extent[3]);
  return image;
}

vtkSmartPointer<vtkActor2D> IprObject::CreateImageActor(vtkImageData* image) {
  vtkNew<vtkImageMapper> mapper;
  mapper->SetInputData(image);
  // Window 256 around level 128 spans 0 to 256, so 8-bit pixels are shown practically as stored.
  mapper->SetColorWindow(256);
  mapper->SetColorLevel(128);
  auto actor = vtkSmartPointer<vtkActor2D>::New();
  actor->SetMapper(mapper);
  ToDisplayCoordinates(actor);
  // m_Renderer is used without a test here, so creating the actors needs one, whereas
  // UpdatePosition merely returns without it.
  m_Renderer->AddActor2D(actor);
  return actor;
}

void IprObject::CreateStateButtonActor(const CVector3d& point) {
  vtkSmartPointer<vtkImageData> image = ReadImage("green.png", true, m_StateButtonSize);
  m_StateButtonActor = CreateImageActor(image);
  const CVector3d d = WorldToDisplay(point);
  m_StateButtonActor->SetPosition(d[0] - m_StateButtonSize[0] / 2.0, d[1] - m_StateButtonSize[1] / 2.0);
  m_StateButtonActor->Modified();
}

// The line is a 3D actor in world space, so it follows the camera without the pixel placement the
// other parts need.
void IprObject::CreateLineActor(const CVector3d& p1, const CVector3d& p2) {
  vtkNew<vtkLineSource> line;
  line->SetPoint1(p1.Data());
  line->SetPoint2(p2.Data());
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(line->GetOutputPort());
  m_LineActor = vtkSmartPointer<vtkActor>::New();
  m_LineActor->SetMapper(mapper);
  m_LineActor->GetProperty()->SetColor(0, 0, 0);
  m_Renderer->AddActor(m_LineActor);
}

void IprObject::CreateBackgroundActor(const CVector3d& point) {
  m_BackgroundActor = CreateImageActor(ReadImage("ipr.png", false, m_BackgroundSize));
  const CVector3d d = WorldToDisplay(point);
  m_BackgroundActor->SetPosition(d[0] - m_BackgroundSize[0] / 2.0, d[1] - m_BackgroundSize[1] / 2.0);
}

void IprObject::CreateTextActor(float value, const CVector3d& point) {
  m_TextActor = vtkSmartPointer<vtkTextActor>::New();
  ToDisplayCoordinates(m_TextActor);
  vtkNew<vtkTextProperty> property;
  const std::string& font = LabelFontFile();
  if (!font.empty()) {
    property->SetFontFamily(VTK_FONT_FILE);
    property->SetFontFile(font.c_str());
  }
  property->SetFontSize(25);
  property->BoldOn();
  property->SetColor(0, 0, 0);
  m_TextActor->SetTextProperty(property);
  m_TextActor->SetInput(ValueText(value).c_str());
  m_Renderer->AddActor2D(m_TextActor);
  const CVector3d d = WorldToDisplay(point);
  double size[2];
  // Font, size and string must be set before this, because the measured box depends on them.
  TextSize(m_TextActor, m_Renderer, size);
  // Centred horizontally, with the text's origin 0.6 of its height below the point: a text 30
  // pixels high starts 18 pixels below.
  m_TextActor->SetPosition(d[0] - size[0] / 2.0, d[1] - 0.6 * size[1]);
}

void IprObject::CreateUpTriangleActor(const CVector3d& point) {
  m_UpTriangleActor = CreateImageActor(ReadImage("upTriangle.png", false, m_UpTriangleSize));
  const CVector3d d = WorldToDisplay(point);
  // Puts the triangle's top edge 5 pixels inside the background's top edge. With a background 60
  // high and a triangle 10 high, it spans 15 to 25 pixels above the label point.
  m_UpTriangleActor->SetPosition(d[0] - m_UpTriangleSize[0] / 2.0 - 1,
                                 d[1] - m_UpTriangleSize[1] - 5 + m_BackgroundSize[1] / 2.0);
}

void IprObject::CreateLowerTriangleActor(const CVector3d& point) {
  m_LowerTriangleActor = CreateImageActor(ReadImage("lowerTriangle.png", false, m_LowerTriangleSize));
  const CVector3d d = WorldToDisplay(point);
  // Mirrors the up triangle: its bottom edge lies 5 pixels above the background's bottom edge.
  m_LowerTriangleActor->SetPosition(d[0] - m_LowerTriangleSize[0] / 2.0, d[1] + 5 - m_BackgroundSize[1] / 2.0);
}

// m_Value keeps the sign and the decimals that the text drops. The text is not centred again for
// its new width until UpdatePosition runs, and side views take the new string in
// UpdateSubPortPosition.
void IprObject::SetIprValue(double x) {
  m_Value = static_cast<float>(x);
  if (!m_TextActor) return;
  m_TextActor->SetInput(ValueText(x).c_str());
  m_TextActor->Modified();
}

// Moves the main view's parts only; each side view needs its own UpdateSubPortPosition afterwards.
void IprObject::SetPosition(const CVector3d& anchor, const CVector3d& labelPoint) {
  m_AnchorPoint = anchor;
  m_LabelPoint = labelPoint;
  UpdateLine();
  UpdatePosition();
}

void IprObject::UpdateLine() {
  if (!m_LineActor) return;
  vtkNew<vtkLineSource> line;
  line->SetPoint1(m_AnchorPoint.Data());
  line->SetPoint2(m_LabelPoint.Data());
  // The pipeline connection keeps the new source alive after the local pointer goes out of scope,
  // and the previous source is released.
  vtkPolyDataMapper::SafeDownCast(m_LineActor->GetMapper())->SetInputConnection(line->GetOutputPort());
  m_LineActor->Modified();
}

// Shared by the main view and the side views; d is the label point and a the anchor, both in
// pixels of the target view. The offsets repeat those of the Create methods, so a change must be
// made in both places. textViewport serves only to measure the text, and null parts are skipped.
void IprObject::PlaceParts(vtkTextActor* text, vtkActor2D* background, vtkActor2D* up, vtkActor2D* lower,
                           vtkActor2D* button, const CVector3d& d, const CVector3d& a,
                           vtkViewport* textViewport) const {
  if (text) {
    double size[2];
    TextSize(text, textViewport, size);
    text->SetPosition(d[0] - size[0] / 2.0, d[1] - 0.6 * size[1]);
  }
  if (background) background->SetPosition(d[0] - m_BackgroundSize[0] / 2.0, d[1] - m_BackgroundSize[1] / 2.0);
  if (lower) lower->SetPosition(d[0] - m_LowerTriangleSize[0] / 2.0, d[1] + 5 - m_BackgroundSize[1] / 2.0);
  if (up)
    up->SetPosition(d[0] - m_UpTriangleSize[0] / 2.0 - 1, d[1] - m_UpTriangleSize[1] - 5 + m_BackgroundSize[1] / 2.0);
  if (button) button->SetPosition(a[0] - m_StateButtonSize[0] / 2.0, a[1] - m_StateButtonSize[1] / 2.0);
}

void IprObject::UpdatePosition() {
  if (!m_Renderer) return;
  PlaceParts(m_TextActor, m_BackgroundActor, m_UpTriangleActor, m_LowerTriangleActor, m_StateButtonActor,
             WorldToDisplay(m_LabelPoint), WorldToDisplay(m_AnchorPoint), m_Renderer);
}

void IprObject::SetVisible(bool b) {
  for (vtkProp* part : {static_cast<vtkProp*>(m_StateButtonActor), static_cast<vtkProp*>(m_LineActor),
                        static_cast<vtkProp*>(m_TextActor)})
    if (part) part->SetVisibility(b);
  // Background and triangles also need the label flag. After SetLabelVisible(false),
  // SetVisible(true) brings back the button, line and text but not these three.
  for (vtkActor2D* part : {m_BackgroundActor.Get(), m_UpTriangleActor.Get(), m_LowerTriangleActor.Get()})
    if (part) part->SetVisibility(b && m_IsLabelVisible);
  m_IsVisible = b;
}

void IprObject::SetLabelVisible(bool b) {
  // The flag is remembered so that a later SetVisible(true) does not reveal label parts that were
  // switched off.
  m_IsLabelVisible = b;
  for (vtkActor2D* part : {m_BackgroundActor.Get(), m_UpTriangleActor.Get(), m_LowerTriangleActor.Get()})
    if (part) part->SetVisibility(b);
}

// The choice is not stored, so the next SetVisible call overrides it.
void IprObject::SetPointVisible(bool b) {
  if (m_StateButtonActor) m_StateButtonActor->SetVisibility(b);
}

// Asks the actor, not the stored flag, so the answer is false before InitActors and also while
// SetVisible(false) hides the whole label.
bool IprObject::IsLabelVisible() const { return m_BackgroundActor && m_BackgroundActor->GetVisibility(); }

void IprObject::SetRedState(bool red) {
  if (m_StateButtonActor) {
    vtkSmartPointer<vtkImageData> image = ReadImage(red ? "red.png" : "green.png", true, m_StateButtonSize);
    auto* mapper = vtkImageMapper::SafeDownCast(m_StateButtonActor->GetMapper());
    // Changing the image in the existing mapper also recolours the side-view buttons, because
    // AddToSubPort gives them this same mapper.
    mapper->SetInputData(image);
    mapper->SetColorWindow(256);
    mapper->SetColorLevel(128);
    mapper->Update();
  }
  // Decides which of IsPickedGreenLabel and IsPickedRedLabel can report a hit.
  m_IsRedState = red;
}

void IprObject::SetTextProperty(const CVector3d& rgb) {
  // Side-view texts use the same property object, so their colour changes too.
  if (m_TextActor) m_TextActor->GetTextProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
}

CVector3d IprObject::WorldToDisplay(const CVector3d& world) const { return WorldToDisplay(world, m_Renderer); }

// Projects with the viewport's current camera and yields window pixels, so a result is stale once
// the camera moves. The call overwrites the viewport's stored world and display points.
CVector3d IprObject::WorldToDisplay(const CVector3d& world, vtkViewport* viewport) {
  viewport->SetWorldPoint(world[0], world[1], world[2], 1.0);
  viewport->WorldToDisplay();
  return CVector3d(viewport->GetDisplayPoint());
}

void IprObject::GetTriangleVertices(bool up, CVector3d vertices[3]) const {
  vtkActor2D* actor = up ? m_UpTriangleActor.Get() : m_LowerTriangleActor.Get();
  const int* size = up ? m_UpTriangleSize : m_LowerTriangleSize;
  const double* p = actor ? actor->GetPosition() : nullptr;
  const double x = p ? p[0] : 0.0, y = p ? p[1] : 0.0, w = size[0], h = size[1];
  // The up triangle has its base at y and its apex at y + h, as display y grows upwards; the lower
  // one is turned over. The vertices share z = 1, so the cross products of their edges point along
  // z and the z of a picked point has no influence.
  if (up) {
    vertices[0] = CVector3d(x, y, 1);
    vertices[1] = CVector3d(x + w, y, 1);
    vertices[2] = CVector3d(x + w / 2, y + h, 1);
  } else {
    vertices[0] = CVector3d(x, y + h, 1);
    vertices[1] = CVector3d(x + w, y + h, 1);
    vertices[2] = CVector3d(x + w / 2, y, 1);
  }
}

// Compares the turn from ab to c with the turn from ab to p. For a (0,0), b (4,0), c (2,3), the
// point (2,1) gives 12 * 4 = 48 and passes, while (2,-1) gives -48 and fails. A point on the line
// itself gives 0 and counts as inside.
bool IprObject::IsSameSide(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& p) {
  const CVector3d ab = b - a;
  return ab.CrossVector(c - a).DotVector(ab.CrossVector(p - a)) >= 0;
}

bool IprObject::IsPointInTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& p) {
  return IsSameSide(a, b, c, p) && IsSameSide(b, c, a, p) && IsSameSide(c, a, b, p);
}

// Writes up only on a hit, so the caller must check the return value first. The lower triangle is
// tested last and wins if both contain the point.
bool IprObject::PickPoint(const CVector3d& displayPoint, bool& up) {
  if (!m_IsVisible || !m_UpTriangleActor || !m_LowerTriangleActor) return false;
  bool hit = false;
  CVector3d v[3];
  GetTriangleVertices(true, v);
  if (IsPointInTriangle(v[0], v[1], v[2], displayPoint)) {
    up = true;
    hit = true;
  }
  GetTriangleVertices(false, v);
  if (IsPointInTriangle(v[0], v[1], v[2], displayPoint)) {
    up = false;
    hit = true;
  }
  return hit;
}

bool IprObject::IsPickedGreenLabel(int x, int y) {
  if (!m_StateButtonActor || !m_StateButtonActor->GetVisibility() || m_IsRedState) return false;
  const double* p = m_StateButtonActor->GetPosition();
  // Both ends are included, so a position of 100 and a size of 19 accept 100 to 119, the full 20
  // pixels of the button.
  return p[0] <= x && x <= p[0] + m_StateButtonSize[0] && p[1] <= y && y <= p[1] + m_StateButtonSize[1];
}

// The counterpart for the red state; the state test makes at most one of the two methods true for
// a given click.
bool IprObject::IsPickedRedLabel(int x, int y) {
  if (!m_StateButtonActor || !m_StateButtonActor->GetVisibility() || !m_IsRedState) return false;
  const double* p = m_StateButtonActor->GetPosition();
  return p[0] <= x && x <= p[0] + m_StateButtonSize[0] && p[1] <= y && y <= p[1] + m_StateButtonSize[1];
}

// Needs InitActors to have run, which the text actor's presence shows. The copies are only built
// and placed; the caller fetches them with the getters below to add them to a viewport. A repeated
// call replaces the actors held in the slot.
void IprObject::AddToSubPort(int viewType, vtkViewport* viewport) {
  const int slot = GetSubPortIndex(viewType);
  if (slot < 0 || !viewport || !m_TextActor) return;
  auto copy = [](vtkActor2D* source) {
    auto actor = vtkSmartPointer<vtkActor2D>::New();
    // The mapper is shared, not copied, so image changes on the main actor reach the side views.
    actor->SetMapper(source->GetMapper());
    ToDisplayCoordinates(actor);
    return actor;
  };
  m_SubPortTextActors[slot] = vtkSmartPointer<vtkTextActor>::New();
  m_SubPortTextActors[slot]->SetTextProperty(m_TextActor->GetTextProperty());
  m_SubPortTextActors[slot]->SetInput(m_TextActor->GetInput());
  ToDisplayCoordinates(m_SubPortTextActors[slot]);
  m_SubPortBackgroundActors[slot] = copy(m_BackgroundActor);
  m_SubPortUpTriangleActors[slot] = copy(m_UpTriangleActor);
  m_SubPortLowerTriangleActors[slot] = copy(m_LowerTriangleActor);
  m_SubPortStateButtonActors[slot] = copy(m_StateButtonActor);
  PlaceParts(m_SubPortTextActors[slot], m_SubPortBackgroundActors[slot], m_SubPortUpTriangleActors[slot],
             m_SubPortLowerTriangleActors[slot], m_SubPortStateButtonActors[slot],
             WorldToDisplay(m_LabelPoint, viewport), WorldToDisplay(m_AnchorPoint, viewport), viewport);
}

void IprObject::UpdateSubPortPosition(int viewType, vtkViewport* viewport) {
  const int slot = GetSubPortIndex(viewType);
  // The text actor stands for all five copies, since AddToSubPort creates them together.
  if (slot < 0 || !viewport || !m_SubPortTextActors[slot]) return;
  // Each text actor holds its own string, so unlike the shared images the value has to be carried
  // over here.
  m_SubPortTextActors[slot]->SetInput(m_TextActor->GetInput());
  PlaceParts(m_SubPortTextActors[slot], m_SubPortBackgroundActors[slot], m_SubPortUpTriangleActors[slot],
             m_SubPortLowerTriangleActors[slot], m_SubPortStateButtonActors[slot],
             WorldToDisplay(m_LabelPoint, viewport), WorldToDisplay(m_AnchorPoint, viewport), m_Renderer);
}

// Null for a view type without a slot, and also for a slot that AddToSubPort has not filled.
vtkSmartPointer<vtkTextActor> IprObject::GetSubPortTextActor(int viewType) {
  const int slot = GetSubPortIndex(viewType);
  return slot < 0 ? nullptr : m_SubPortTextActors[slot];
}

// Image actor 1 is the background, 2 the up triangle and 3 the lower triangle.
vtkSmartPointer<vtkActor2D> IprObject::GetSubPortImageActor1(int viewType) {
  const int slot = GetSubPortIndex(viewType);
  return slot < 0 ? nullptr : m_SubPortBackgroundActors[slot];
}

vtkSmartPointer<vtkActor2D> IprObject::GetSubPortImageActor2(int viewType) {
  const int slot = GetSubPortIndex(viewType);
  return slot < 0 ? nullptr : m_SubPortUpTriangleActors[slot];
}

vtkSmartPointer<vtkActor2D> IprObject::GetSubPortImageActor3(int viewType) {
  const int slot = GetSubPortIndex(viewType);
  return slot < 0 ? nullptr : m_SubPortLowerTriangleActors[slot];
}

vtkSmartPointer<vtkActor2D> IprObject::GetSubPortPointActor(int viewType) {
  const int slot = GetSubPortIndex(viewType);
  return slot < 0 ? nullptr : m_SubPortStateButtonActors[slot];
}
