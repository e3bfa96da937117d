// Helpers of the local case server that a request cannot reach directly.
#include <gtest/gtest.h>

// The failing random source below is installed through OpenSSL's method
// interface, which 3.0 keeps but marks as deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

#include <stdexcept>

#include "CaseStore.h"
#include "JsonUtil.h"
#include "Routing.h"

namespace {

// Checks reading an int from JSON with a fallback, random hex text with its failure path, and the
// rules for object keys. The random test swaps the OpenSSL source of the whole process, so it has
// to put the earlier one back for whatever runs later.
TEST(CaseServerNumber, OnlyNumbersAnIntCanHold) {
  const struct {
    const char* json;
    // -99 is the fallback passed to Number. Fractions are cut toward zero, so 2147483647.5 still
    // fits while 2147483648 does not.
    int expected;
  } rows[] = {
      {R"({"n": 7})", 7},
      {R"({"n": -7})", -7},
      {R"({"n": 2.9})", 2},
      {R"({"n": -2.9})", -2},
      {R"({"n": 2147483647})", 2147483647},
      {R"({"n": -2147483648})", -2147483647 - 1},
      {R"({"n": 2147483647.5})", 2147483647},
      {R"({"n": 2147483648})", -99},
      {R"({"n": -2147483649})", -99},
      {R"({"n": 3000000000})", -99},
      {R"({"n": 1e300})", -99},
      {R"({"n": -1e300})", -99},
      {R"({"n": "7"})", -99},
      {R"({"m": 7})", -99},
  };
  for (const auto& row : rows) {
    Json::Value value;
    ASSERT_TRUE(caseserver::ParseJson(row.json, value)) << row.json;
    EXPECT_EQ(caseserver::Number(value, "n", -99), row.expected) << row.json;
  }
}

// OpenSSL reads 0 from these functions as failure.
int FailingBytes(unsigned char*, int) { return 0; }
int FailingStatus() { return 0; }

TEST(CaseServerRandom, AFailingSourceGivesNoValue) {
  const std::string good = caseserver::RandomHex(16);
  EXPECT_EQ(good.size(), 32u);
  EXPECT_NE(good, caseserver::RandomHex(16));

  // Static because OpenSSL keeps the pointer, not a copy.
  static RAND_METHOD failing = {nullptr, FailingBytes, nullptr, nullptr, FailingBytes, FailingStatus};
  const RAND_METHOD* previous = RAND_get_rand_method();
  ASSERT_EQ(RAND_set_rand_method(&failing), 1);
  // EXPECT rather than ASSERT, so the restoring call below runs even when this fails.
  EXPECT_THROW(caseserver::RandomHex(16), std::runtime_error);
  RAND_set_rand_method(previous);
  EXPECT_EQ(caseserver::RandomHex(4).size(), 8u);
}

TEST(CaseServerKeys, ObjectKeys) {
  for (const char* key : {"1001/s0.stl", "a", "1/avatar 1.png-5-u", "1003/plans/x.rtp-13-u"})
    EXPECT_TRUE(caseserver::ValidObjectKey(key)) << key;
  for (const char* key : {"", "/1001/s0.stl", "1001//s0.stl", "1001/../x", "./x", "1001/", "a\\b", "a\nb"})
    EXPECT_FALSE(caseserver::ValidObjectKey(key)) << key;
  // The flag permits one trailing slash, but not an empty or parent segment before it.
  EXPECT_TRUE(caseserver::ValidObjectKey("1001/", true));
  EXPECT_FALSE(caseserver::ValidObjectKey("/", true));
  EXPECT_FALSE(caseserver::ValidObjectKey("../", true));
}

}  // namespace
