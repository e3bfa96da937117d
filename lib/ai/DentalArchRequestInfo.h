#pragma once

#include <string>

// Payload of the dental-arch request (SC_AI_REQUEST_DENTAL_ARCH). Valid only
// during the notification.
struct DentalArchRequestInfo {
  std::string caseId;
  int dentalArchType = 1;
};
