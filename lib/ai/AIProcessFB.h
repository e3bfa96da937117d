#pragma once

#include <string>

#include "ai/DentalArchRequestInfo.h"
#include "ai/UploadTeethInfo.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id. It announces to its observers the steps that need
// the AI alignment service (SC_AI_UPLOAD_TEETH with an UploadTeethInfo,
// SC_AI_REQUEST_KEY_POINTS with the case id as a std::string,
// SC_AI_REQUEST_DENTAL_ARCH with a DentalArchRequestInfo) and takes the
// service's answers. Until the block's own work lands it only keeps the
// answers it was given.
class MOLVRALIB_API AIProcessFB : public AbstractFunctionBlock {
 public:
  AIProcessFB();
  ~AIProcessFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Outcome of the teeth upload; on true asks for the key points of the open
  // case at once (SC_AI_REQUEST_KEY_POINTS).
  void FinshUploadTeethToAI(bool ok);
  // The service's reply text; empty when the request failed.
  void ResponseKeyPointsFromAI(const std::string& reply);
  void ResponseDentalArchFromAI(const std::string& reply);

  // The last texts given to the two reply handlers.
  const std::string& GetLastKeyPointsReply() const { return m_lastKeyPointsReply; }
  const std::string& GetLastDentalArchReply() const { return m_lastDentalArchReply; }

 private:
  std::string m_lastKeyPointsReply;
  std::string m_lastDentalArchReply;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AIProcessFB)
