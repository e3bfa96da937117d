#pragma once

#include <string>

// Payload of the teeth upload notification (SC_AI_UPLOAD_TEETH): the case and
// the archive of its teeth. Valid only during the notification.
struct UploadTeethInfo {
  std::string caseId;
  std::string zipPath;
};
