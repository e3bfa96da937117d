#pragma once

#include <string>

// Where the video export takes its frames from. The program hands it the
// picture of its window; the library itself draws no window.
class VideoFrameSource {
 public:
  virtual ~VideoFrameSource() = default;
  // Writes the picture as it is now as a PNG at `path` (UTF-8); false when
  // there is no picture or it could not be written.
  virtual bool SaveFrame(const std::string& path) = 0;
  // The size in pixels of the pictures SaveFrame writes; 0 without one.
  virtual int FrameWidth() const = 0;
  virtual int FrameHeight() const = 0;
};
