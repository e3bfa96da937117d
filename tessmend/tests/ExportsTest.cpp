/*
 * Checks the names a built library exports and how its classes assign. The first test runs nm on
 * the library file, reads the listing through a pipe and searches it for each expected signature;
 * off Linux it is skipped. The second assigns from a named object and from a temporary, so both
 * the copy and the move form are called.
 */
#include "tessmend/IRepair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

static_assert(sizeof(STLTri) == 52, "one soup element is 52 bytes");

namespace {

std::string DynamicSymbols() {
  std::string out;
#if defined(__linux__)
  const std::string command = std::string("nm -DC --defined-only '") + TESSMEND_LIBRARY_FILE + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
#endif
  return out;
}

TEST(TessmendExports, SymbolTableHoldsTheWholeInterface) {
#if !defined(__linux__)
  GTEST_SKIP() << "reads an ELF symbol table";
#endif
  const std::string symbols = DynamicSymbols();
  // A pipe that could not be opened also gives empty text, and stopping here avoids reporting each
  // name as missing.
  ASSERT_FALSE(symbols.empty());
  const std::string soup = "std::vector<STLTri, std::allocator<STLTri> >&";
  const std::string mesh = "OpenMesh::TriMesh_ArrayKernelT<OpenMesh::DefaultTraits>&";
  const std::vector<std::string> expected = {
      "IRepair::Tessmend(" + soup + ", " + soup + ", float, float, float)",
      "IRepair::ReMesh(" + soup + ", " + soup + ", float, float)",
      "IRepair::RemoveNoise(" + soup + ", " + soup + ", float)",
      "IRepair::ReMesh(" + mesh + ", float, float)",
      "IRepair::RemoveNoise(" + mesh + ", float)",
      "IRepairWarpper::RemoveNoise(std::vector<float, std::allocator<float> >&, "
      "std::vector<int, std::allocator<int> >&, bool)",
      "IRepair::Test()",
      "IRepairWarpper::Test()",
      "IRepair::operator=(IRepair const&)",
      "IRepair::operator=(IRepair&&)",
      "IRepairWarpper::operator=(IRepairWarpper const&)",
      "IRepairWarpper::operator=(IRepairWarpper&&)",
  };
  // The " T " asks for a global code symbol, which a weak inline function (W) is not; the newline
  // ends the name, so a longer signature cannot match.
  for (const auto& name : expected) EXPECT_NE(symbols.find(" T " + name + "\n"), std::string::npos) << name;
}

TEST(TessmendExports, AssignmentOperatorsReturnTheObject) {
  IRepair a, b;
  EXPECT_EQ(&(a = b), &a);
  EXPECT_EQ(&(a = IRepair()), &a);
  IRepairWarpper c, d;
  EXPECT_EQ(&(c = d), &c);
  EXPECT_EQ(&(c = IRepairWarpper()), &c);
}

}  // namespace
