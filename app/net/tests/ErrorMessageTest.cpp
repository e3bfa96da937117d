/*
 * Checks the texts that server error codes are turned into, in English (language 1) and Chinese
 * (language 0). The language is a global setting, so tests that compare texts set it first, and
 * the fixture puts English back afterwards.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "IniSetting.h"
#include "net/GenerateJson.h"

namespace {

// A code added here also changes both counts of 51 in the first test.
const int kCodes[] = {-1,     100,    101,    102,    103,    104,    105,    106,    107,    108,    109,
                      110,    111,    112,    113,    114,    115,    116,    117,    118,    120,    400,
                      401,    405,    1003,   10000,  10010,  10013,  10014,  10015,  10016,  10017,  10023,
                      10065,  10068,  10074,  10086,  10110,  101001, 101010, 101011, 101012, 101014, 101021,
                      101110, 102028, 102029, 200001, 200002, 200003, 200004};

class ErrorMessageTest : public ::testing::Test {
 protected:
  void TearDown() override { IniSetting::SetLanguage(1); }
};

TEST_F(ErrorMessageTest, EveryCodeHasBothTexts) {
  EXPECT_EQ(std::size(kCodes), 51u);
  QSet<QString> chinese;
  for (int code : kCodes) {
    IniSetting::SetLanguage(1);
    const QString english = GenerateJson::GetErrorMessage(code);
    IniSetting::SetLanguage(0);
    const QString zh = GenerateJson::GetErrorMessage(code);
    EXPECT_FALSE(english.isEmpty()) << code;
    EXPECT_FALSE(zh.isEmpty()) << code;
    EXPECT_NE(english, zh) << code;
    // The set drops repeated texts, so its size equals the number of codes only if all Chinese
    // texts differ.
    chinese.insert(zh);
  }
  EXPECT_EQ(chinese.size(), 51);  // 101012 has a Chinese text of its own
}

TEST_F(ErrorMessageTest, KnownTexts) {
  IniSetting::SetLanguage(1);
  EXPECT_EQ(GenerateJson::GetErrorMessage(401), "invalid Token");
  EXPECT_EQ(GenerateJson::GetErrorMessage(-1), "unknown error");
  // In English these two codes share one text, so only the Chinese texts are counted for
  // uniqueness.
  EXPECT_EQ(GenerateJson::GetErrorMessage(101012), GenerateJson::GetErrorMessage(115));
  IniSetting::SetLanguage(0);
  EXPECT_EQ(GenerateJson::GetErrorMessage(101012), QString::fromUtf8("用户密码错误"));
  EXPECT_NE(GenerateJson::GetErrorMessage(101012), GenerateJson::GetErrorMessage(115));
}

TEST_F(ErrorMessageTest, UnknownCodesGiveNullText) {
  // Some are gaps between known codes, such as 119 between 118 and 120. isNull() is stricter than
  // isEmpty(): an empty but non-null text would fail.
  for (int code : {0, 119, 999, 101013, 10011, 200005})
    EXPECT_TRUE(GenerateJson::GetErrorMessage(code).isNull()) << code;
}

TEST_F(ErrorMessageTest, LanguageIsReadOnEveryCall) {
  IniSetting::SetLanguage(1);
  EXPECT_EQ(GenerateJson::GetErrorMessage(10010), "login failed");
  IniSetting::SetLanguage(0);
  EXPECT_EQ(GenerateJson::GetErrorMessage(10010), QString::fromUtf8("登录失败"));
  IniSetting::SetLanguage(1);
  EXPECT_EQ(GenerateJson::GetErrorMessage(10010), "login failed");
}

}  // namespace
