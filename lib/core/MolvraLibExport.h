/*
 * Marks the library's public symbols: exported while building it, imported by its users on
 * Windows, visible by default elsewhere.
 */
#pragma once

#if defined(_WIN32)
#if defined(MOLVRALIB_BUILDING)
#define MOLVRALIB_API __declspec(dllexport)
#else
#define MOLVRALIB_API __declspec(dllimport)
#endif
#else
#define MOLVRALIB_API __attribute__((visibility("default")))
#endif
