/*
 * Fills the display's scaled size and its pixel size, from the monitor and its current mode on
 * Windows and from Xlib elsewhere. The result is true only when the width and height are positive;
 * after a failure the metrics may be partly filled.
 */
#include "platform/DisplayMetrics.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace molvra::platform {

#ifdef _WIN32

bool ReadPrimaryDisplayMetrics(DisplayMetrics& metrics) {
  // Without an active window the handle is null and the flag selects the primary monitor.
  HMONITOR monitor = MonitorFromWindow(GetActiveWindow(), MONITOR_DEFAULTTOPRIMARY);
  MONITORINFOEXA info = {};
  // The size tells the system that this is the extended structure, whose device name the mode
  // query below needs.
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoA(monitor, &info)) return false;
  DEVMODEA mode = {};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return false;
  // At 150 percent scaling a 1920 by 1080 mode gives a program unaware of DPI a rectangle of 1280
  // by 720.
  metrics.width = info.rcMonitor.right - info.rcMonitor.left;
  metrics.height = info.rcMonitor.bottom - info.rcMonitor.top;
  metrics.pixelWidth = static_cast<int>(mode.dmPelsWidth);
  metrics.pixelHeight = static_cast<int>(mode.dmPelsHeight);
  return metrics.width > 0 && metrics.height > 0;
}

#else

// Xlib is loaded at run time, so the programs need no X11 link and run (with
// the factor 1) where there is no X display.
bool ReadPrimaryDisplayMetrics(DisplayMetrics& metrics) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!xlib) return false;
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using DefaultScreen = int (*)(void*);
  using DisplaySize = int (*)(void*, int);
  auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
  auto screenOf = reinterpret_cast<DefaultScreen>(dlsym(xlib, "XDefaultScreen"));
  auto widthOf = reinterpret_cast<DisplaySize>(dlsym(xlib, "XDisplayWidth"));
  auto heightOf = reinterpret_cast<DisplaySize>(dlsym(xlib, "XDisplayHeight"));
  bool ok = false;
  if (open && close && screenOf && widthOf && heightOf) {
    if (void* display = open(nullptr)) {
      const int screen = screenOf(display);
      metrics.width = metrics.pixelWidth = widthOf(display, screen);
      metrics.height = metrics.pixelHeight = heightOf(display, screen);
      ok = metrics.width > 0 && metrics.height > 0;
      // Must come before dlclose, since the function pointers lead into the library.
      close(display);
    }
  }
  dlclose(xlib);
  return ok;
}

#endif

}  // namespace molvra::platform
