#pragma once

#include <json/json.h>

#include <string>

#include "HttpForward.h"

namespace caseserver {

// The request log's record of a multipart body: one object per part in the
// order sent, {"name", "filename", "hasContentType", "size"}. With a folder,
// each part's bytes are also saved there as "<request>-<part>-<name>"
// (request numbered from 1 per server run; the name reduced to letters,
// digits, '-' and '_'), and the object gets "saved" with that file name;
// parts with a secret name (IsSecretName) are never saved.
Json::Value MultipartParts(const httplib::Request& req, const std::string& saveDir);

}  // namespace caseserver
