/*
 * Turns server replies into update records and looks up the message for an error code. Each parser
 * takes the value under "data" through Data and reads fields by their JSON type, so a missing or
 * mistyped field leaves a default in the record. No parser reports an error: an unusable body
 * gives an empty string, an empty list or a default record.
 */
#include "GenerateJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace update {
namespace {

QJsonValue Data(const QByteArray& body) {
  if (body.isNull()) return QJsonValue();
  const QJsonDocument document = QJsonDocument::fromJson(body);
  // The result is undefined when the key is absent and null when the body is no JSON object; the
  // callers' isObject and isArray tests turn both away.
  return document.isObject() ? document.object().value("data") : QJsonValue();
}

QString Text(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(key);
  return value.isString() ? value.toString() : QString();
}

void FillRecord(const QJsonObject& object, bool withPath, FileStat& record) {
  record.fileUrl = Text(object, "fileUrl");
  // The installer reply is read without a path, so its filePath stays empty and has to be filled
  // in before DownloadTask, which refuses an empty target.
  if (withPath) record.filePath = Text(object, "filePath");
  const QString time = Text(object, "updateTime");
  if (!time.isEmpty()) record.updateTime = QDateTime::fromString(time, Qt::ISODate);
  const QJsonValue key = object.value("fileKeyId");
  if (key.isDouble()) record.fileType = key.toInt();
  record.webName = Text(object, "fileName");
  record.fileUrlQiNiu = Text(object, "fileUrlQiNiu").replace('+', ' ');
  record.sha256 = Text(object, "sha256");
  const QJsonValue size = object.value("fileSize");
  // Only a whole number of bytes that a qint64 holds counts.
  if (size.isDouble()) {
    const double bytes = size.toDouble();
    // A double holds whole numbers exactly up to 2^53, about 9.007e15, so the limit keeps the
    // conversion exact. 1024 is stored, while 10.5 or -3 leaves fileSize at -1.
    if (bytes >= 0 && bytes <= 9.0e15 && std::floor(bytes) == bytes) record.fileSize = qint64(bytes);
  }
}

}  // namespace

QString GenerateJson::ParseSoftVersion(const QByteArray& body, int& flag) {
  const QJsonValue data = Data(body);
  if (!data.isObject()) return QString();
  const QJsonObject object = data.toObject();
  const QJsonValue updateFlag = object.value("updateFlag");
  if (updateFlag.isDouble()) {
    const double value = updateFlag.toDouble();
    // A value of 2 gives 2, while 2.5 or 3e9 gives 0. When updateFlag is missing or not a number,
    // flag keeps the caller's value.
    flag = (std::floor(value) == value && std::fabs(value) < 2147483647.0) ? int(value) : 0;
  }
  return Text(object, "softVersion");
}

QList<FileStat> GenerateJson::ParseUpdateFileList(const QByteArray& body) {
  QList<FileStat> records;
  const QJsonValue data = Data(body);
  if (!data.isArray()) return records;
  for (const QJsonValue& element : data.toArray()) {
    FileStat record;
    if (element.isObject()) FillRecord(element.toObject(), true, record);
    // An element that is no object still adds a default record, so the list keeps the reply's
    // length and order; without a digest, DownloadTask refuses that record.
    records.append(record);
  }
  return records;
}

FileStat GenerateJson::ParseInstallerInfo(const QByteArray& body) {
  FileStat record;
  const QJsonValue data = Data(body);
  if (data.isObject()) FillRecord(data.toObject(), false, record);
  return record;
}

QString GenerateJson::GetErrorMessage(int code) {
  // Built once, on the first call, and only read afterwards.
  static const QHash<int, const char*> table = {
      {-1, "未知错误"},
      {100, "后台处理失败"},
      {101, "未找到资源"},
      {102, "数组下标越界"},
      {103, "系统未知错误"},
      {104, "空指针异常"},
      {105, "IO异常"},
      {106, "未找到对应的处理方法"},
      {107, "类型转换错误，请检查"},
      {108, "文件未找到，请确认文件位置"},
      {109, "字符串转数字错误"},
      {110, "数据库操作错误"},
      {111, "传入了非法参数"},
      {112, "栈溢出"},
      {113, "用户未注册"},
      {114, "用户已注册"},
      {115, "用户名或密码错误"},
      {116, "验证码发送失败"},
      {117, "缺少参数或参数值为空"},
      {118, "参数不合法"},
      {120, "没有操作权限"},
      {400, "访问错误"},
      {401, "无效的Token"},
      {405, "接口类型错误"},
      {1003, "服务已降级"},
      {10000, "参数格式错误"},
      {10010, "登录失败"},
      {10013, "修改失败"},
      {10014, "插入失败"},
      {10015, "删除失败"},
      {10016, "数据库主键重复插入"},
      {10017, "操作失败"},
      {10023, "请求数据为空"},
      {10065, "参数不能为空"},
      {10068, "上传的文件为空"},
      {10074, "上传失败"},
      {10086, "数据格式错误"},
      {10110, "服务器内部错误"},
      {101001, "Token已过期，请重新登录"},
      {101010, "该账号不存在"},
      {101011, "账号注册失败"},
      {101012, "用户密码错误"},
      {101014, "用户未登录"},
      {101021, "用户退出失败"},
      {101110, "该账号已存在"},
      {102028, "用户登录已过期"},
      {102029, "用户没有该权限"},
      {200001, "职位已存在，请重新输入"},
      {200002, "病例不存在，请重新输入"},
      {200003, "病例状态受限"},
      {200004, "七牛服务器错误"},
  };
  const auto it = table.constFind(code);
  // An unlisted code gives a null string rather than the text for -1, so a caller can tell it
  // apart. The table holds UTF-8 bytes, which are decoded only on a hit.
  return it == table.constEnd() ? QString() : QString::fromUtf8(*it);
}

}  // namespace update
