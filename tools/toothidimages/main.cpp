// Draws the relabelling overlay's pictures into <folder>/images/toothid/:
// label plates, candidate plate, type buttons (plain and chosen), type
// pictures, the delete button and the IPR label parts, each in a plain and an "Eng" set where the
// program looks for one. Shapes only, no text: the numbers are drawn by the
// program itself.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>

namespace {

struct Colour {
  double r, g, b, a;
};

using Shape = std::function<bool(double x, double y)>;

// An RGBA picture; y grows upwards as in the image data.
class Canvas {
 public:
  Canvas(int w, int h) : m_w(w), m_h(h), m_rgba(static_cast<std::size_t>(w * h * 4), 0.0) {}
  int W() const { return m_w; }
  int H() const { return m_h; }

  // Paints the shape with 4 x 4 samples per pixel, blended over what is there.
  void Paint(const Shape& inside, const Colour& c) {
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        if (!hits) continue;
        const double a = c.a * hits / 16.0;
        double* p = &m_rgba[static_cast<std::size_t>((y * m_w + x) * 4)];
        const double out = a + p[3] * (1 - a);
        for (int k = 0; k < 3; ++k) {
          const double src = k == 0 ? c.r : k == 1 ? c.g : c.b;
          p[k] = out > 0 ? (src * a + p[k] * p[3] * (1 - a)) / out : 0;
        }
        p[3] = out;
      }
  }

  bool Write(const std::string& path) const {
    vtkNew<vtkImageData> image;
    image->SetDimensions(m_w, m_h, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto* bytes = static_cast<unsigned char*>(image->GetScalarPointer());
    for (std::size_t i = 0; i < m_rgba.size(); ++i)
      bytes[i] = static_cast<unsigned char>(std::lround(std::min(1.0, std::max(0.0, m_rgba[i])) * 255));
    vtkNew<vtkPNGWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputData(image);
    writer->Write();
    return writer->GetErrorCode() == 0 && std::filesystem::exists(path);
  }

 private:
  int m_w, m_h;
  std::vector<double> m_rgba;
};

Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) {
    const double cx = std::min(std::max(x, x0 + r), x1 - r), cy = std::min(std::max(y, y0 + r), y1 - r);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}
Shape Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Shape Ring(double cx, double cy, double r, double width) {
  return [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    return d <= r && d >= r - width;
  };
}
Shape Segment(double ax, double ay, double bx, double by, double width) {
  return [=](double x, double y) {
    const double dx = bx - ax, dy = by - ay;
    double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2;
  };
}
Shape Triangle(double cx, double cy, double r) {
  return [=](double x, double y) {
    // Pointing up: below the two slanted sides, above the base.
    const double base = cy - r * 0.6, top = cy + r;
    if (y < base || y > top) return false;
    const double half = (top - y) / (top - base) * r;
    return std::abs(x - cx) <= half;
  };
}
Shape Square(double cx, double cy, double r) {
  return [=](double x, double y) { return std::abs(x - cx) <= r && std::abs(y - cy) <= r; };
}

const Colour kWhite{1, 1, 1, 1};
const Colour kBlue{0.255, 0.525, 0.67, 1};
const Colour kLabel{0.20, 0.33, 0.47, 0.95};
const Colour kSpecial{0.78, 0.45, 0.16, 0.95};
const Colour kTypeColours[3] = {{0.16, 0.56, 0.38, 1}, {0.62, 0.30, 0.70, 1}, {0.80, 0.55, 0.10, 1}};

// The symbol of type 2 (a screw), 3 (a triangle) or 4 (a square).
void Symbol(Canvas& c, int type, double cx, double cy, double r, const Colour& colour) {
  if (type == 2) {
    c.Paint(Segment(cx, cy - r, cx, cy + r, r * 0.45), colour);
    for (int k = -1; k <= 1; ++k)
      c.Paint(Segment(cx - r * 0.55, cy + k * r * 0.5, cx + r * 0.55, cy + k * r * 0.5 + r * 0.2, r * 0.22), colour);
  } else if (type == 3) {
    c.Paint(Triangle(cx, cy, r), colour);
  } else {
    c.Paint(Square(cx, cy, r * 0.75), colour);
  }
}

// The English set carries a small bar under the picture, so that the two
// sets can be told apart.
void EngMark(Canvas& c, const Colour& colour) {
  c.Paint(RoundRect(c.W() * 0.3, c.H() * 0.04, c.W() * 0.7, c.H() * 0.1, c.H() * 0.03), colour);
}

Canvas Plate(const Colour& fill, const Colour* border) {
  Canvas c(120, 60);
  if (border) c.Paint(RoundRect(0, 0, 120, 60, 14), *border);
  const double inset = border ? 4 : 0;
  c.Paint(RoundRect(inset, inset, 120 - inset, 60 - inset, 14 - inset), fill);
  return c;
}

// 100 pixels: at the overlay's scale the three buttons then clear the
// candidate plate beside the label.
Canvas TypeButton(int type, bool chosen, bool eng) {
  Canvas c(100, 100);
  const Colour& colour = kTypeColours[type - 2];
  c.Paint(Disc(50, 50, 47), chosen ? colour : kWhite);
  c.Paint(Ring(50, 50, 47, 6), colour);
  Symbol(c, type, 50, 52, 24, chosen ? kWhite : colour);
  if (eng) EngMark(c, chosen ? kWhite : colour);
  return c;
}

Canvas TypePicture(int type, bool eng) {
  Canvas c(40, 24);
  const Colour& colour = kTypeColours[type - 2];
  c.Paint(RoundRect(0, 0, 40, 24, 8), kWhite);
  Symbol(c, type, 20, 13, 8, colour);
  if (eng) EngMark(c, colour);
  return c;
}

// y grows upwards, so an apex "up" has the larger y.
Shape Triangle(double w, double h, bool up) {
  return [=](double x, double y) {
    const double t = up ? y / h : 1 - y / h;  // 0 at the base, 1 at the apex
    return t >= 0 && t <= 1 && std::fabs(x - w / 2) <= (1 - t) * w / 2;
  };
}

// The IPR label: a plate with room for the value between the two arrows.
Canvas IprPlate() {
  Canvas c(56, 64);
  c.Paint(RoundRect(0, 0, 56, 64, 8), {0.55, 0.60, 0.65, 1});
  c.Paint(RoundRect(2, 2, 54, 62, 7), kWhite);
  return c;
}

Canvas IprArrow(bool up) {
  Canvas c(16, 10);
  c.Paint(Triangle(16, 10, up), {0.25, 0.45, 0.70, 1});
  return c;
}

Canvas StateButton(const Colour& colour) {
  Canvas c(20, 20);
  c.Paint(Disc(10, 10, 9.5), kWhite);
  c.Paint(Disc(10, 10, 7.5), colour);
  return c;
}

Canvas DeleteButton(bool eng) {
  Canvas c(64, 64);
  c.Paint(Disc(32, 32, 30), {0.85, 0.20, 0.20, 1});
  c.Paint(Segment(20, 20, 44, 44, 7), kWhite);
  c.Paint(Segment(20, 44, 44, 20, 7), kWhite);
  if (eng) EngMark(c, kWhite);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/images/toothid/";
  std::filesystem::create_directories(folder);
  bool ok = true;
  auto write = [&](const Canvas& c, const std::string& name) { ok = c.Write(folder + name) && ok; };
  write(Plate(kLabel, nullptr), "backgroud_1.png");
  write(Plate(kSpecial, nullptr), "backgroud_2.png");
  write(Plate({0.93, 0.96, 0.98, 1}, &kBlue), "backgroud_3.png");
  {
    Canvas c(70, 56);
    c.Paint(RoundRect(0, 0, 70, 56, 12), {0.80, 0.86, 0.90, 1});
    c.Paint(RoundRect(3, 3, 67, 53, 10), kWhite);
    write(c, "backgroud_4.png");
  }
  for (bool eng : {false, true}) {
    const std::string prefix = eng ? "Eng" : "";
    for (int type = 2; type <= 4; ++type) {
      write(TypeButton(type, false, eng), prefix + "Component_" + std::to_string(type - 1) + ".png");
      write(TypeButton(type, true, eng), prefix + "Component_" + std::to_string(11 * (type - 1)) + ".png");
      write(TypePicture(type, eng), prefix + "Component_" + std::to_string(type + 2) + ".png");
    }
  }
  write(DeleteButton(false), "Delete.png");
  write(DeleteButton(true), "Eng_Delete.png");
  write(IprPlate(), "ipr.png");
  write(IprArrow(true), "upTriangle.png");
  write(IprArrow(false), "lowerTriangle.png");
  write(StateButton({0.15, 0.70, 0.25, 1}), "green.png");
  write(StateButton({0.85, 0.15, 0.15, 1}), "red.png");
  return ok ? 0 : 1;
}
