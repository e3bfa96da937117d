/*
 * Marks symbols that cross the shared library's boundary, for each platform and side.
 */
#pragma once

#if defined(_WIN32)
#if defined(TESSMEND_BUILDING)
#define TESSMEND_API __declspec(dllexport)
#else
#define TESSMEND_API __declspec(dllimport)
#endif
#else
#define TESSMEND_API __attribute__((visibility("default")))
#endif
