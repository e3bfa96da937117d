/*
 * Exports marked symbols while the library builds and imports them elsewhere on Windows.
 */
#pragma once

#if defined(_WIN32)
#if defined(KORVEL_BUILDING)
#define KORVEL_API __declspec(dllexport)
#else
#define KORVEL_API __declspec(dllimport)
#endif
#else
#define KORVEL_API __attribute__((visibility("default")))
#endif
