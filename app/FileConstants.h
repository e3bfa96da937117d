#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Constants and tables shared by several program source files. They are built
// while the program loads, before main runs, and are read-only afterwards.

// The data folder (see GetDataFolderPath); building it creates the folder, so
// a program that links this constant has its data folder before any window.
extern const QString kDataFolderPath;

// Remembered-account database file name.
extern const QString kAccountDatabaseFileName;  // "Molvra.dat"

// Request header names and value of the request front.
extern const QByteArray kContentTypeHeader;    // "Content-Type"
extern const QByteArray kAuthorizationHeader;  // "Authorization"
extern const QByteArray kJsonContentType;      // "application/json"

// AI alignment service: URL formats (%1 service address, %2 operation) and
// operations.
extern const QString kAiServiceHttpUrlFormat;    // "http://%1/api/v1/align/%2"
extern const QString kAiServiceHttpsUrlFormat;   // "https://%1/api/v1/align/%2"
extern const QString kAiOperationAdd;            // "add"
extern const QString kAiOperationCurve;          // "curve"
extern const QString kAiOperationKeypoint;       // "keypoint"
extern const QString kAiOperationAutomaticSort;  // "automaticsort"

// User-Agent of the AI service client and the form-data uploader.
extern const QByteArray kBrowserUserAgent;

// MIME format of attachment drags inside the program.
extern const QString kAttachmentMimeFormat;  // "text/Attachment"

// Plan name prefixes: names are the prefix followed by a number.
extern const QString kTargetPlanPrefixEnglish;  // "target plan"
extern const QString kTargetPlanPrefixChinese;  // "目标位方案"
extern const QString kPlanPrefixEnglish;        // "plan"
extern const QString kPlanPrefixChinese;        // "方案"

// Production-list texts, translated in the context PatientListProduceDelegate.
extern const char* const kProductionText;    // "Production"
extern const char* const kSetReviewingText;  // "Set reviewing"

// Tooth-state button metrics of the segmentation wizard.
constexpr float kToothStateScale = 1.55f;
constexpr int kToothStateSize24 = int(24 * kToothStateScale);  // 37
constexpr int kToothStateSize4 = int(4 * kToothStateScale);    // 6
constexpr int kToothStateSize12 = int(12 * kToothStateScale);  // 18
constexpr int kToothStateSize18 = int(18 * kToothStateScale);  // 27, the icon size before display scale
constexpr int kToothStateSize8 = int(8 * kToothStateScale);    // 12
constexpr float kToothStateFontPixelSize = 13 * kToothStateScale;

// Tooth-detection labels to FDI number texts, per jaw.
extern const QMap<int, QString> kLowerJawDetectionLabels;
extern const QMap<int, QString> kUpperJawDetectionLabels;
// The FDI text of a detection label; empty for a label without an entry.
QString DetectionLabelToFdi(int label, bool lowerJaw);
