/*
 * Turns a numeric server result code into text a user can read, in English or Chinese. The texts
 * sit in one hash shared by all calls, keyed by code, and each entry carries both languages. A
 * lookup finds the entry first and picks the language last.
 */
#include <QHash>
#include <QString>

#include "net/GenerateJson.h"
#include "net/NetworkSettings.h"

namespace {

// Both pointers refer to string literals, which live as long as the program, so an entry owns
// nothing and can be copied freely.
struct CodeText {
  const char* english;
  const char* chinese;
};

// The hash is built on the first call and only read afterwards; C++11 makes the initialisation of
// a local static thread-safe. Keep each code unique: QHash holds one entry per key, so a repeated
// code would silently lose one of its texts.
const QHash<int, CodeText>& CodeTable() {
  static const QHash<int, CodeText> table = {
      {-1, {"unknown error", "未知错误"}},
      {100, {"backend processing failed", "后台处理失败"}},
      {101, {"resource not found", "未找到资源"}},
      {102, {"array index out of bounds", "数组下标越界"}},
      {103, {"system unknown error", "系统未知错误"}},
      {104, {"null pointer exception", "空指针异常"}},
      {105, {"IO exception", "IO异常"}},
      {106, {"no corresponding processing function found", "未找到对应的处理方法"}},
      {107, {"type casting error, please check", "类型转换错误，请检查"}},
      {108, {"file not found, please confirm the file location", "文件未找到，请确认文件位置"}},
      {109, {"string to number conversion error", "字符串转数字错误"}},
      {110, {"database operation error", "数据库操作错误"}},
      {111, {"illegal argument passed", "传入了非法参数"}},
      {112, {"stack overflow", "栈溢出"}},
      {113, {"user is not registered", "用户未注册"}},
      {114, {"user is already registered", "用户已注册"}},
      {115, {"incorrect username or password", "用户名或密码错误"}},
      {116, {"failed to send verification code", "验证码发送失败"}},
      {117, {"missing parameter or value is null", "缺少参数或参数值为空"}},
      {118, {"illegal parameter", "参数不合法"}},
      {120, {"no operation authority", "没有操作权限"}},
      {400, {"access error", "访问错误"}},
      {401, {"invalid Token", "无效的Token"}},
      {405, {"incorrect interface type", "接口类型错误"}},
      {1003, {"service has been downgraded", "服务已降级"}},
      {10000, {"parameter format error", "参数格式错误"}},
      {10010, {"login failed", "登录失败"}},
      {10013, {"modification failed", "修改失败"}},
      {10014, {"insertion failed", "插入失败"}},
      {10015, {"deletion failed", "删除失败"}},
      {10016, {"duplicate primary key insertion in the database", "数据库主键重复插入"}},
      {10017, {"operation failed", "操作失败"}},
      {10023, {"request data is empty", "请求数据为空"}},
      {10065, {"parameter cannot be empty", "参数不能为空"}},
      {10068, {"uploaded file is empty", "上传的文件为空"}},
      {10074, {"upload failed", "上传失败"}},
      {10086, {"data format error", "数据格式错误"}},
      {10110, {"internal server error", "服务器内部错误"}},
      {101001, {"token expired, please log in again", "Token已过期，请重新登录"}},
      {101010, {"this account does not exist", "该账号不存在"}},
      {101011, {"account registration failed", "账号注册失败"}},
      {101012, {"incorrect username or password", "用户密码错误"}},
      {101014, {"user is not logged in", "用户未登录"}},
      {101021, {"user logout failed", "用户退出失败"}},
      {101110, {"this account already exists", "该账号已存在"}},
      {102028, {"user login expired", "用户登录已过期"}},
      {102029, {"user does not have this access", "用户没有该权限"}},
      {200001, {"position already exists, please re-enter", "职位已存在，请重新输入"}},
      {200002, {"case does not exist, please re-enter", "病例不存在，请重新输入"}},
      {200003, {"case status is restricted", "病例状态受限"}},
      {200004, {"qiniu server error", "七牛服务器错误"}},
  };
  return table;
}

}  // namespace

QString GenerateJson::GetErrorMessage(const int& code) {
  const int language = NetworkSettings::Language();
  // Both iterators come from the same hash because CodeTable() returns a reference. If it returned
  // a copy, comparing with constEnd() would be meaningless.
  const auto it = CodeTable().constFind(code);
  if (it == CodeTable().constEnd()) return QString();
  // Language 1 gives the English text and any other value the Chinese one: code 401 yields
  // "invalid Token" for 1 and "无效的Token" for 0. The literals must be compiled as UTF-8 for this
  // conversion to hold.
  return QString::fromUtf8(language == 1 ? it->english : it->chinese);
}
