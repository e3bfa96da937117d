#pragma once

#include <string>

// The attachment kinds that some plan outputs leave out, each list in one
// place. Names compare exactly (case-sensitive).
enum class AttachmentKindSet {
  InstallStepQuery,   // {e1, e2, f1, f3}: whether a stage installs an attachment
  InstallListMemory,  // {e1, e2, f1}: the install-step list of an open plan
  InstallListFile,    // {e1, e2, f1, g3, g4}: the install-step list read from a plan file
};

bool IsAttachmentKindExcluded(AttachmentKindSet set, const std::string& name);
