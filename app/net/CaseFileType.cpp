/*
 * Translates between the numeric kinds of case files and their local names, and lists the name
 * patterns of each sync content. The table of fixed names serves the way from kind to name and the
 * .dat lookup. The other fixed names are spelled out again in GetFileTypeByName, so a renamed file
 * has to change in both places.
 */
#include "net/CaseFileType.h"

#include <QHash>

namespace {

// Kinds with a fixed local name.
const QHash<int, QString>& FixedNames() {
  static const QHash<int, QString> names = {
      {1, "s0.stl"},
      {2, "x0.stl"},
      {23, "ss0.stl"},
      {24, "sx0.stl"},
      {25, "AngleCalBowData.dat"},
      {26, "CmvCreateTeethBase.dat"},
      {27, "CmvEnvironmentStateSave.dat"},
      {28, "EnvironmentStateBeforeClose.dat"},
      {29, "TeethTypeData.dat"},
      {30, "fileList.json"},
      {35, "SproutHat.dat"},
      {36, "Initial_upper_gum.ctm"},
      {37, "Initial_lower_gum.ctm"},
      {38, "UpArch.rttsd"},
      {39, "DownArch.rttsd"},
  };
  return names;
}

}  // namespace

QString CaseFileType::GetFileNameByType(int kind, const QString& givenName) {
  // These kinds must be handled first, since the table has no entry for them.
  if (TakesServerName(kind)) return givenName;
  return FixedNames().value(kind, QStringLiteral("Undefine"));
}

int CaseFileType::GetFileTypeByName(const QFileInfo& file) {
  const QString name = file.fileName();
  const int dot = name.lastIndexOf('.');
  // The suffix keeps its case, so "S0.STL" matches no branch and gives 0, while the words "upper"
  // and "lower" are found in any case.
  const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
  const QString lower = name.toLower();
  const bool upper = lower.contains("upper");
  const bool lowerWord = lower.contains("lower");

  if (suffix == "rtd") return 21;
  if (suffix == "srtd") return 22;
  if (suffix == "rttsd") {
    if (lower == "uparch.rttsd") return 38;
    if (lower == "downarch.rttsd") return 39;
    return 0;
  }
  if (suffix == "stl") {
    if (name == "s0.stl") return 1;
    if (name == "ss0.stl") return 23;
    if (name == "sx0.stl") return 24;
    if (name == "x0.stl") return 2;
    return 0;
  }
  if (suffix == "dat") {
    // Names must match the table exactly, including case.
    for (int kind : {25, 26, 28, 27, 29, 35})
      if (name == FixedNames().value(kind)) return kind;
    return 0;
  }
  // For plans "lower" decides first; for the rest "upper" does.
  if (suffix == "rtp") return lowerWord ? 14 : upper ? 13 : 0;
  // With both words in the name, "upper_lower.stp" is 17, whereas "upper_lower.rtp" is 14.
  if (suffix == "stp") return upper ? 17 : lowerWord ? 18 : 0;
  if (suffix == "ms") return upper ? 15 : lowerWord ? 16 : 0;
  if (suffix == "ctm") {
    // The two initial gums have kinds of their own; another name such as "Upper_3.ctm" gives 19.
    if (upper) return lower == "initial_upper_gum.ctm" ? 36 : 19;
    if (lowerWord) return lower == "initial_lower_gum.ctm" ? 37 : 20;
    return 0;
  }
  // The name plays no part here: each .json file is kind 30.
  if (suffix == "json") return 30;
  return 0;
}

QStringList CaseFileType::NameFilters(int syncFileType) {
  switch (syncFileType) {
    case 0:
      return {"*.stl", "*.rtd", "*.srtd", "*.dat", "*.rtp", "*.json", "*.rttsd"};
    case 1:
      return {"*.rtp", "*.ms", "*.stp", "*.ctm", "*.json", "*.dat"};
    case 2:
      return {"*.stl", "*.rtd", "*.srtd", "*.dat", "*.rttsd", "*.ctm"};
    case 3:
      return {"*.stl", "*.rtp", "*.ms", "*.stp", "*.ctm", "*.json", "*.dat"};
    case 4:
      return {"*.dat"};
    case 5:
      return {"*.jpg", "*.png", "*.bmp", "*.jpeg"};
    default:
      return {};
  }
}
