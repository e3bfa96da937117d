#pragma once

namespace molvra::platform {

// The primary display as the system reports it to a program that declares no
// DPI awareness: its rectangle (width, height in the system's scaled units)
// and its current mode (pixel width and height). Where the system does not
// scale (X11), both pairs are the same.
struct DisplayMetrics {
  int width = 0;
  int height = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

// Reads it without a Qt application; false when no display can be read.
bool ReadPrimaryDisplayMetrics(DisplayMetrics& metrics);

}  // namespace molvra::platform
