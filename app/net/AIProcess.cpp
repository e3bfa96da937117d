/*
 * Carries requests of the AI and dental-arch blocks to the network service and brings the answers
 * back. A block's message arrives in Update, which unpacks the payload and starts an upload or a
 * JSON request; the reply ends in one of the Answer methods, which calls the AI block. Failures
 * are answered too, with false for an upload and an empty reply for the others, so the block is
 * told of the end of a request either way. GetInstance must run once before messages can arrive,
 * since the constructor registers the observer.
 */
#include "net/AIProcess.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMap>
#include <QSettings>

#include "BlockCall.h"
#include "IniSetting.h"
#include "ai/AIProcessFB.h"
#include "core/FunctionBlockManager.h"
#include "net/NetLog.h"
#include "net/NetworkRequest.h"
#include "net/RequestFormData.h"

namespace {

Q_LOGGING_CATEGORY(lcAiService, "molvra.aiservice")

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Copies by size and not up to the first zero byte. An empty array, the sign of a failed request,
// becomes an empty string.
std::string ToUtf8(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

template <typename Call>
void WithAiBlock(Call&& call) {
  WithBlock<AIProcessFB>(FunctionBlockManager::GetInstance(), FB_AI_PROCESS, std::forward<Call>(call));
}

}  // namespace

// Never deleted, so the pointer registered with the blocks stays valid for as long as they can
// send messages.
AIProcess* AIProcess::GetInstance() {
  static AIProcess* process = new AIProcess;  // lives until the process ends
  return process;
}

AIProcess::AIProcess() {
  // A developer aid: a stored result of the local key-point models that the
  // AI block can read instead of running them.
  const QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  // Without the setting the value is an empty string, which is passed on as it is.
  AIProcessFB::SetKeyPoints2dFile(settings.value("Developer/keyPoints2dFile").toString().toUtf8().toStdString());
  auto* manager = FunctionBlockManager::GetInstance();
  // A block the manager does not have is skipped, and its messages then do not reach this object.
  for (FunctionBlockType type : {FB_AI_PROCESS, FB_DENTAL_ARCH})
    if (AbstractFunctionBlock* block = manager->GetFunctionBlock(type)) block->AddObserver(this);
}

// The payload has no type of its own: content decides the cast, so a sender must pass exactly the
// type named in its case. The texts are copied into QStrings here, and the requests do not refer
// to the payload afterwards.
void AIProcess::Update(const SubjectContent& content, void* payload) {
  if (!payload) return;
  switch (content) {
    case SC_AI_UPLOAD_TEETH: {
      const auto* info = static_cast<const UploadTeethInfo*>(payload);
      UploadTeeth(FromUtf8(info->caseId), FromUtf8(info->zipPath));
      break;
    }
    case SC_AI_REQUEST_KEY_POINTS:
      RequestKeyPoints(FromUtf8(*static_cast<const std::string*>(payload)));
      break;
    case SC_AI_REQUEST_DENTAL_ARCH: {
      const auto* info = static_cast<const DentalArchRequestInfo*>(payload);
      RequestDentalArch(FromUtf8(info->caseId), info->dentalArchType);
      break;
    }
    default:
      break;
  }
}

// The form lives on the heap because the reply comes after this method has returned. It is
// released by the reply or, if the archive cannot be opened, at once.
void AIProcess::UploadTeeth(const QString& caseId, const QString& zipPath) {
  auto* form = new RequestFormData;
  connect(form, &RequestFormData::requsetFinish, this, [form](const QByteArray& reply) {
    // Released first: the answer may start the next request from inside.
    form->deleteLater();
    // A reply that arrived can still report a refusal, so its content decides between true and
    // false.
    AnswerUpload(NetworkRequest::IsSuccessReply(reply));
  });
  QMap<QString, QString> fields;
  fields.insert(QStringLiteral("caseNo"), caseId);
  if (!form->PostFile(QStringLiteral("add"), zipPath, fields)) {
    // No reply will come for this form, so it is deleted directly and the block gets its false
    // from here.
    delete form;
    qCWarning(lcAiService).noquote() << "the teeth archive cannot be opened:" << zipPath;
    AnswerUpload(false);
  }
}

// Two callbacks cover the outcomes: the first gets a reply, which may itself report a failure, and
// the second a network error. Both kinds of failure reach the block as an empty text.
void AIProcess::RequestKeyPoints(const QString& caseId) {
  QVariantMap request;
  request.insert(QStringLiteral("caseNo"), caseId);
  NetworkRequest::GetInstance()->SendJson(
      QStringLiteral("keypoint"), REQUEST_POST, NetworkRequest::MapToJson(request),
      [](const QByteArray& reply) {
        if (NetworkRequest::IsSuccessReply(reply)) {
          qCInfo(lcAiService) << "post key point success!";
          AnswerKeyPoints(reply);
        } else {
          // The body passes through RedactBody before it is logged.
          qCWarning(lcAiService).noquote() << "post key point  failed! " << NetLog::RedactBody(reply);
          AnswerKeyPoints(QByteArray());
        }
      },
      [](NetworkRequestErrorType type, const QByteArray& reply) {
        qCWarning(lcAiService).noquote() << "post key point  failed!  error type" << static_cast<int>(type)
                                         << NetLog::RedactBody(reply);
        AnswerKeyPoints(QByteArray());
      });
}

// Works like RequestKeyPoints, with the arch type sent along unchanged as a number.
void AIProcess::RequestDentalArch(const QString& caseId, int dentalArchType) {
  QVariantMap request;
  request.insert(QStringLiteral("caseNo"), caseId);
  request.insert(QStringLiteral("dentalarchtype"), dentalArchType);
  NetworkRequest::GetInstance()->SendJson(
      QStringLiteral("curve"), REQUEST_POST, NetworkRequest::MapToJson(request),
      [](const QByteArray& reply) {
        if (NetworkRequest::IsSuccessReply(reply)) {
          qCInfo(lcAiService) << "post dental arch success!";
          AnswerDentalArch(reply);
        } else {
          qCWarning(lcAiService).noquote() << "post dental arch  failed! " << NetLog::RedactBody(reply);
          AnswerDentalArch(QByteArray());
        }
      },
      [](NetworkRequestErrorType type, const QByteArray& reply) {
        qCWarning(lcAiService).noquote() << "post dental arch  failed!  error type" << static_cast<int>(type)
                                         << NetLog::RedactBody(reply);
        AnswerDentalArch(QByteArray());
      });
}

void AIProcess::AnswerUpload(bool ok) {
  if (ok)
    qCInfo(lcAiService) << "upload teeth success!";
  else
    qCWarning(lcAiService) << "upload teeth failed! ";
  // The block is told of a failure as well, after the outcome is logged.
  WithAiBlock([ok](AIProcessFB& block) { block.FinshUploadTeethToAI(ok); });
}

// The reply goes on as raw bytes, unparsed; reading it is left to the block.
void AIProcess::AnswerKeyPoints(const QByteArray& reply) {
  WithAiBlock([&reply](AIProcessFB& block) { block.ResponseKeyPointsFromAI(ToUtf8(reply)); });
}

void AIProcess::AnswerDentalArch(const QByteArray& reply) {
  WithAiBlock([&reply](AIProcessFB& block) { block.ResponseDentalArchFromAI(ToUtf8(reply)); });
}
