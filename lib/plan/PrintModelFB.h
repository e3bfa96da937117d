#pragma once

#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "plan/PrintInfo.h"
#include "prepare/ProgressInfo.h"

// Printable jaw models of the open plan for the aligner factory: per chosen
// stage the stage model, the attachment-step model and the final model, as
// binary STL files in "<dir>/yyMMdd<acronym><alias>-<designs>/". Names from
// the case are made safe before any path is built, and the folder must lie
// inside the chosen one. A stage is collected on the calling thread, then
// shelled, cut and written by one of at most 8 workers per jaw, and let go
// once written, so only a few stages are held at a time; every written byte
// is the same on every run. Progress goes out as message 15, ending at 100.
class MOLVRALIB_API PrintModelFB : public AbstractFunctionBlock {
 public:
  PrintModelFB();
  ~PrintModelFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  void SetUpperPrintStep(int first, int last);
  void SetLowerPrintStep(int first, int last);
  // The plan's full range of the jaw: (0, last stage), or (0, 0) without stages.
  void GetUpperPrintStep(int& first, int& last);
  void GetLowerPrintStep(int& first, int& last);
  void SetIsShellGingiva(bool shell, double thickness);
  void SetIsAddStiffener(bool add, int type);
  void SetIsHaveOcclusal(bool occlusal) { m_isHaveOcclusal = occlusal; }
  void SetIsHaveUndercut(bool undercut) { m_isHaveUndercut = undercut; }
  // The options as the dialog left them (the step getters above report the
  // plan's full range instead).
  bool GetIsShellGingiva() const { return m_isShellGingiva; }
  double GetGingivalThickness() const { return m_gingivalThickness; }
  bool GetIsAddStiffener() const { return m_isAddStiffener; }
  int GetStiffenerType() const { return m_stiffenerType; }
  bool GetIsHaveOcclusal() const { return m_isHaveOcclusal; }
  bool GetIsHaveUndercut() const { return m_isHaveUndercut; }
  void GetStoredPrintStep(ArchType jaw, int& first, int& last) const {
    const int* range = jaw == kUpperArch ? m_upperPrintStep : m_lowerPrintStep;
    first = range[0];
    last = range[1];
  }
  // The whole export (dir in the local 8-bit code page). False when the
  // folder, a file or an attachment cut failed, when a stage has no gum (a
  // jaw without its scan) or its gum, its undercut piece or a placed tag
  // could not be made, or when tags are placed
  // but no font for them is installed; the final progress message (100) then
  // names the first failure (stage, jaw, tooth, what is missing). Without a
  // font nothing is exported; a model whose cut failed is still written, with
  // the attachment appended, and so is one without its undercut or tag; the
  // models of a stage without its own gum are not written. A closed gingiva
  // block is opened for the run, so that every stage gets its own gum, and
  // closed again after.
  bool ExportPrintModel(std::string dir);
  // The first failure of the last export (UTF-8), empty after a whole one.
  const std::string& GetLastFailure() const { return m_failure; }

  // base "-U"/"-L" nn (kind 0, stage above 0), base "-" nn "U"/"L" (kind 1),
  // base "-RU"/"-RL" nn (kind 2); base = acronym (3 bytes) + alias + "-" +
  // design count, made safe; empty otherwise.
  std::string GetModelName(ArchType jaw, int step, int kind) const;
  // "/", "\", "..", ":" and control characters become "_".
  static std::string SafeNamePart(const std::string& text);
  // The rotation about the origin that turns the normal onto +z.
  static vtkSmartPointer<vtkTransform> BasePlaneRotation(const double normal[3]);
  // How a worker thread is started (std::thread by default; empty restores
  // it). A start that throws std::system_error leaves the work to the caller.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  static void SetThreadStarter(ThreadStarter starter);

 private:
  void GeneratePrintModel(const std::string& folder, ArchType jaw, int progressFrom, int progressTo);
  // The stage's three records (kinds 0, 1, 2) from the case as it now stands.
  void CollectStage(ArchType jaw, int step, PrintInfo records[3]);
  void GenerateGingivaShell(ArchType jaw, PrintInfo& record);
  void BooleanAttachments(PrintInfo& record);
  // Both add what they could not do to `failures` (workers call them).
  void AppendPolyDatas(PrintInfo& record, std::vector<std::string>& failures);
  void SaveModelToFile(const std::string& folder, PrintInfo& record, std::vector<std::string>& failures);
  void Notify(int percent);
  void Fail(const std::string& what);

  bool m_isHaveUndercut = false;
  bool m_isHaveOcclusal = false;
  bool m_isShellGingiva = false;
  bool m_isAddStiffener = false;
  double m_gingivalThickness = 0.0;
  int m_upperPrintStep[2] = {-1, -1};
  int m_lowerPrintStep[2] = {-1, -1};
  int m_stiffenerType = 0;
  ProgressInfo m_progress{std::string(), 1};
  std::string m_failure;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(PrintModelFB)
