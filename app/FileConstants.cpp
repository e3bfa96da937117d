/*
 * Defines shared text constants and builds the two tables that turn tooth-detection labels into
 * FDI numbers. The header's extern declarations must come first, as a const object at namespace
 * scope would otherwise be private to this unit. DetectionLabels fills the tables during static
 * initialisation, so initialisers in other units cannot count on them being ready.
 */
#include "FileConstants.h"

const QString kAccountDatabaseFileName = QStringLiteral("Molvra.dat");

const QByteArray kContentTypeHeader = QByteArrayLiteral("Content-Type");
const QByteArray kAuthorizationHeader = QByteArrayLiteral("Authorization");
const QByteArray kJsonContentType = QByteArrayLiteral("application/json");

const QString kAiServiceHttpUrlFormat = QStringLiteral("http://%1/api/v1/align/%2");
const QString kAiServiceHttpsUrlFormat = QStringLiteral("https://%1/api/v1/align/%2");
const QString kAiOperationAdd = QStringLiteral("add");
const QString kAiOperationCurve = QStringLiteral("curve");
const QString kAiOperationKeypoint = QStringLiteral("keypoint");
const QString kAiOperationAutomaticSort = QStringLiteral("automaticsort");

const QByteArray kBrowserUserAgent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:47.0) Gecko/20100101 Firefox/47.0");

const QString kAttachmentMimeFormat = QStringLiteral("text/Attachment");

const QString kTargetPlanPrefixEnglish = QStringLiteral("target plan");
const QString kTargetPlanPrefixChinese = QString::fromUtf8("目标位方案");
const QString kPlanPrefixEnglish = QStringLiteral("plan");
const QString kPlanPrefixChinese = QString::fromUtf8("方案");

const char* const kProductionText = "Production";
const char* const kSetReviewingText = "Set reviewing";

namespace {

QMap<int, QString> DetectionLabels(int firstQuadrant, int secondQuadrant) {
  QMap<int, QString> table;
  table.insert(0, "N");
  for (int i = 1; i <= 8; ++i) table.insert(i, QString::number(firstQuadrant * 10 + i));
  // Numbering restarts at 1 in the second quadrant: with quadrants 3 and 4, label 3 gives 33 and
  // label 11 gives 4 * 10 + 11 - 8 = 43.
  for (int i = 9; i <= 16; ++i) table.insert(i, QString::number(secondQuadrant * 10 + i - 8));
  return table;
}

}  // namespace

const QMap<int, QString> kLowerJawDetectionLabels = DetectionLabels(3, 4);
const QMap<int, QString> kUpperJawDetectionLabels = DetectionLabels(1, 2);

QString DetectionLabelToFdi(int label, bool lowerJaw) {
  // Labels outside 0 to 16, such as 17 or -1, give an empty text, whereas label 0 gives N.
  return (lowerJaw ? kLowerJawDetectionLabels : kUpperJawDetectionLabels).value(label);
}
