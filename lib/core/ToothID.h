#pragma once

#include <cstdint>
#include <vector>

#include "core/MolvraLibExport.h"

// Tooth number in Universal order: 1-16 the upper jaw from FDI 18 to 28,
// 17-32 the lower jaw from FDI 38 to 48; -1 no tooth.
using ToothID = std::int32_t;
constexpr ToothID kNoTooth = -1;

// Jaw selector: 0 upper, 1 lower, 2 both; -1 where a query finds no jaw.
using ArchType = std::int32_t;
constexpr ArchType kUpperArch = 0;
constexpr ArchType kLowerArch = 1;
constexpr ArchType kBothArch = 2;
constexpr ArchType kNoArch = -1;

// Tooth set for width sums: 0 canine to canine, 1 first molar to first molar.
using ToothRange = std::int32_t;
constexpr ToothRange kAnteriorRange = 0;
constexpr ToothRange kFirstMolarRange = 1;

MOLVRALIB_API ToothID FDIToToothID(int fdi);
MOLVRALIB_API int ToothIDToFDI(ToothID id);
MOLVRALIB_API ArchType GetArchTypeOfTooth(ToothID id);
// FDI quadrant 1-4; 1 for any value outside 1-32.
MOLVRALIB_API int GetToothQuadrant(ToothID id);
// One of three lists filled once; callers may keep the reference.
MOLVRALIB_API const std::vector<ToothID>& GetToothIDsOfArch(ArchType arch);
MOLVRALIB_API std::vector<ToothID> GetWidthSumToothIDs(ArchType arch, ToothRange range);
MOLVRALIB_API ToothID GetMirrorToothID(ToothID id);
MOLVRALIB_API ToothID GetNextToothID(ToothID id);
MOLVRALIB_API ToothID GetPreviousToothID(ToothID id);
