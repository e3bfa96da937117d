/*
 * Defines the export mark: exported or imported on Windows, default visibility elsewhere.
 */
#pragma once

#if defined(_WIN32)
#if defined(LANDORA_BUILDING)
#define LANDORA_API __declspec(dllexport)
#else
#define LANDORA_API __declspec(dllimport)
#endif
#else
#define LANDORA_API __attribute__((visibility("default")))
#endif
