#pragma once

#include "core/Subject.h"

// The AI-service client. Its first GetInstance registers it on the AI block
// (25) and the dental-arch block (21). Placeholder: the requests it makes for
// those blocks come with the server subsystem.
class AIProcess : public Observer {
 public:
  static AIProcess* GetInstance();
  void Update(const SubjectContent& content, void* payload) override;

 private:
  AIProcess();
};
