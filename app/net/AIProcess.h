#pragma once

#include <QByteArray>
#include <QObject>

#include "core/Subject.h"

// Carries the AI key-point block's service steps to the AI alignment service
// and hands each answer back to the block, on the GUI thread:
//  - SC_AI_UPLOAD_TEETH: the archive as a multipart upload to "add"
//    -> AIProcessFB::FinshUploadTeethToAI (false at once, nothing sent, when
//    the archive cannot be opened);
//  - SC_AI_REQUEST_KEY_POINTS: {"caseNo"} to "keypoint"
//    -> AIProcessFB::ResponseKeyPointsFromAI (the reply, or empty on failure);
//  - SC_AI_REQUEST_DENTAL_ARCH: {"caseNo","dentalarchtype"} to "curve"
//    -> AIProcessFB::ResponseDentalArchFromAI (likewise).
// Every request gets exactly one answer. Other messages, and these without a
// payload, are ignored. The payload's strings are copied before anything
// asynchronous starts; answers may re-enter Update (an upload's success asks
// for key points at once).
//
// Its first GetInstance registers it on the AI block (25) and the
// dental-arch block (21); the blocks must be registered by then.
class AIProcess : public QObject, public Observer {
  Q_OBJECT

 public:
  static AIProcess* GetInstance();
  void Update(const SubjectContent& content, void* payload) override;

 private:
  AIProcess();

  void UploadTeeth(const QString& caseId, const QString& zipPath);
  void RequestKeyPoints(const QString& caseId);
  void RequestDentalArch(const QString& caseId, int dentalArchType);

  static void AnswerUpload(bool ok);
  static void AnswerKeyPoints(const QByteArray& reply);
  static void AnswerDentalArch(const QByteArray& reply);
};
