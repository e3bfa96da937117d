#pragma once

#include <map>
#include <string>

// The plan names of a case and the file names (stems) of their plan files, as
// "UserDataInfo/Treatment/fileList.json" keeps them:
//   {"TreatmentNameToFileName":[{"treatmnetName":..,"treatmnetFileName":..},..]}
// Names are raw bytes of the local 8-bit code page: parsed without UTF-8
// checks and written compactly, so any bytes come back unchanged.
class PlanNameTable {
 public:
  using Table = std::map<std::string, std::string>;

  // A file name that may be joined into a path: "treatmentplan" and digits, or
  // empty (a plan file without "_").
  static bool IsTableFileName(const std::string& fileName);
  // The table of the text; malformed text gives an empty table. Elements that
  // are not objects, or whose file name is not a table file name, are skipped
  // (and logged); a later element with the same plan name replaces an earlier.
  static Table Parse(const std::string& text);
  static std::string Serialize(const Table& table);

  // Read from / write to a file (UTF-8 path). A missing or oversized file
  // reads as an empty table; the write goes through SafeFileWriter, so a
  // failed write keeps the old file.
  static Table Load(const std::string& path);
  static bool Save(const std::string& path, const Table& table);
};
