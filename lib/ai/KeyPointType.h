#pragma once

// The eight named key points of a tooth. The names are the exact texts of
// every file and reply (compared case-sensitively, whole text).
enum KeyPointType : int {
  Mesio = 1,
  Distant = 2,
  Lip = 3,
  Tongue = 4,
  MesioLip = 5,
  MesioTongue = 6,
  DistantLip = 7,
  DistantTongue = 8,
};

constexpr int kFirstKeyPointType = Mesio;
constexpr int kLastKeyPointType = DistantTongue;
