#pragma once

#include <string>
#include <vector>

#include <vtkActorCollection.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/GumCreationEnvironment.h"

// Builds the gum of each jaw from its teeth, one worker thread per jaw, and
// builds it again whenever teeth move while the block is open (once at the
// release for a group drag). Shows and hides the gums with the jaws, writes
// the initial gum meshes at the end of segmentation and, only with the
// developer setting, the gum debug files on Ctrl+G.
class MOLVRALIB_API GingivaFB : public AbstractFunctionBlock {
 public:
  GingivaFB();
  ~GingivaFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool KeyPress() override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;
  // The closed case's teeth, held for the gum runs, go with the case.
  void OnFBExit() override;

  // Writes each jaw's gum (at least 50 points) as "<work>/UserDataInfo/<name>".
  // A jaw that fails is logged and the other is still written; false when any
  // jaw with a gum failed.
  bool SaveGumToCTMFie(const std::string& upperName, const std::string& lowerName);
  // 0 or 1: that jaw on this thread; 2: both, one thread each.
  void Update(ArchType arch, bool render);
  // The developer setting: gum logs and Ctrl+G's debug files only with it,
  // since the case folder is synchronised with the server.
  void SetDebugOutputEnabled(bool on) { m_IsDebugOutputEnabled = on; }
  void FillGingivaHole() {}

 protected:
  void CreateGumSurface(ArchType arch);
  void SaveGumCreationEnvironment(ArchType arch, ToothID tooth);
  void SetIsCreateUndercut(bool on) { m_IsCreateUndercut = on; }
  void SetIsCreateShellGum(bool on) { m_IsCreateShellGum = on; }
  void SetIsShowWarningWhenFailure(bool on) { m_IsShowWarningWhenFailure = on; }
  void SetIsUniformGingivalLength(bool on) { m_IsUniformGingivalLength = on; }

 private:
  void ShowGum(ArchType arch, bool visible);
  void RemoveDebugActors(ArchType arch);

  bool m_IsCreateUndercut = false;
  bool m_IsCreateShellGum = false;
  bool m_IsShowWarningWhenFailure = false;
  bool m_IsUniformGingivalLength = false;
  bool m_IsDebugOutputEnabled = false;
  vtkSmartPointer<vtkActorCollection> m_DebugActorCollections[2];
  ArchType m_DebugShownArch = kLowerArch;
  GumCreationEnvironment m_Environments[2];
  std::vector<ToothID> m_PendingMovedTeeth;
  bool m_HasPendingMove = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(GingivaFB)
