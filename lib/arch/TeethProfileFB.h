#pragma once

#include <map>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkImageActor.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"
#include "korvel/CVector3d.h"

class ToothObject;
class ViewpointControlFB;

// The teeth profile: a grey square stands across the upper dental arch, the
// upper and lower tooth nearest to it are cut by it into the upper side view,
// the jaws show in the middle and lower side views, and the initial and final
// overbite and overjet float as pictures with values over the main view. The
// slider runs over the points of the upper personal arch curve.
//
// The dental arch block owns a second instance that is never registered and
// only keeps the cut in its own upper side view (the ...ForMinWin calls).
class MOLVRALIB_API TeethProfileFB : public AbstractFunctionBlock {
 public:
  TeethProfileFB();
  ~TeethProfileFB() override;

  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnToothSelect(const ToothID& id) override;
  void OnCancelToothSelect() override;
  void OnResizeEvent(int width, int height) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // Moves the cut to the slider position and renders.
  virtual void OnSliderClick(int value);
  // The share of the window's width taken by the right-hand view.
  virtual void SetWindowRightWidthPercent(double percent);
  virtual void SetWindowWidth(int width);
  virtual int GetSliderMaxValue();
  virtual int GetSliderValue();

  void UpdatePlaneAndCutPd(std::vector<ToothID> moved, bool refreshArch);
  void UpdateDentalArchLine();
  void AddActor(bool plane);
  void RemoveActor(bool plane);

  void OnFBOpenForMinWin(FunctionBlockManager* blocks, RenderWindowManager* view, MolvraData* data);
  void OnTeethMoveForSubWin(const std::vector<ToothID>& moved);
  void OnFBCloseForMinWin();

  // Only renders; nothing calls it.
  void ShowOcclusalInference();
  // Does nothing; nothing calls it.
  void AddOcclusalActorsToLowWin();

  // The program's Language.ini; the main window names it. Without one the
  // block shows the English pictures.
  void SetLanguageFilePath(const std::string& path) { m_languageFilePath = path; }
  const std::string& GetLanguageFilePath() const { return m_languageFilePath; }
  // Value of key "language" in the file: -1 when the file cannot be opened or
  // holds no such line (the failure goes to standard error).
  static int ReadLanguage(const std::string& path);
  // Value of the first line "key=..." of the text (lines trimmed of spaces and
  // tabs, ';' and '[' lines skipped), -1 without one.
  static int ParseLanguage(const std::string& text);
  // Label font size for the language at the screen scale factor.
  static int OverbiteFontSize(int language, double scale);

  // For the views and their tests.
  int GetLanguage() const { return m_language; }
  vtkActorCollection* GetPlaneActors() const { return m_planeActors; }
  vtkActorCollection* GetSectionActors() const { return m_sectionActors; }
  vtkActorCollection* GetMidWinActors() const { return m_midWinActors; }
  vtkActorCollection* GetLowWinActors() const { return m_lowWinActors; }
  vtkActor* GetPlaneActor() const { return m_planeActor; }
  vtkActor* GetArchLineActor() const { return m_archLineActor; }
  vtkTextActor* GetInitialOverbitText() const { return m_InitialOverbitText; }
  vtkTextActor* GetFinalOverbitText() const { return m_FinalOverbitText; }
  vtkTextActor* GetInitialOverjetText() const { return m_InitialOverjetText; }
  vtkTextActor* GetFinalOverjetText() const { return m_FinalOverjetText; }
  vtkImageActor* GetInitialOverbitImg() const { return m_InitialOverbitImg; }
  vtkImageActor* GetFinalOverbitImg() const { return m_FinalOverbitImg; }
  vtkImageActor* GetInitialOverjetImg() const { return m_InitialOverjetImg; }
  vtkImageActor* GetFinalOverjetImg() const { return m_FinalOverjetImg; }
  // The tooth the last cut took per jaw, -1 when none.
  ToothID GetCutTooth(ArchType arch) const { return m_cutTeeth[arch == kLowerArch ? 1 : 0]; }

  void DisplayPlane(CVector3d point, CVector3d direction);
  ToothID FindClosestToothId(ArchType arch, CVector3d point, CVector3d direction);
  void CutModel(CVector3d point, CVector3d direction, std::vector<ToothID>& moved);

  void InitalSubWindowTeeth();
  void ShowSubWindowTeeth(ArchType visible);
  void SetSubWindowView(ViewPortType viewport, int viewType);

 private:
  void AddOverbiteAndOverjetActors();
  CVector3d OcclusalNormal() const;
  // The jaw's start tooth (from the middle of its ToothID list to the end), -1 without one.
  ToothID StartTooth(ArchType arch) const;
  // Point on the arch's reference curve and the direction there for a tooth; false without an arch.
  bool PlaneAtTooth(ArchType arch, ToothID id, CVector3d& point, CVector3d& direction) const;
  vtkIdType NearestArchLinePoint(const CVector3d& point) const;
  void SetUpperSideCamera(const CVector3d& direction);
  ToothObject* ShownObject(ToothID id) const;
  bool Eligible(ToothObject* tooth) const;
  void AppendPiece(ToothID id, std::vector<ToothID>& moved, const CVector3d& point, const CVector3d& direction,
                   const double backColour[3]);

  int m_language = 0;
  vtkSmartPointer<vtkActor> m_planeActor;
  vtkSmartPointer<vtkActor> m_planeOutlineActor;
  vtkSmartPointer<vtkActor> m_archLineActor;
  long long m_sliderValue = 0;
  vtkSmartPointer<vtkActorCollection> m_planeActors;
  vtkSmartPointer<vtkActorCollection> m_sectionActors;
  vtkSmartPointer<vtkPolyData> m_archLine;
  vtkSmartPointer<vtkTextActor> m_InitialOverbitText;
  vtkSmartPointer<vtkTextActor> m_FinalOverbitText;
  vtkSmartPointer<vtkTextActor> m_InitialOverjetText;
  vtkSmartPointer<vtkTextActor> m_FinalOverjetText;
  vtkSmartPointer<vtkImageActor> m_InitialOverbitImg;
  vtkSmartPointer<vtkImageActor> m_FinalOverbitImg;
  vtkSmartPointer<vtkImageActor> m_InitialOverjetImg;
  vtkSmartPointer<vtkImageActor> m_FinalOverjetImg;
  double m_widthPercent = 0.0;
  std::map<ToothID, vtkSmartPointer<vtkActor>> m_subWinActors;
  vtkSmartPointer<vtkActorCollection> m_midWinActors;
  vtkSmartPointer<vtkActorCollection> m_lowWinActors;
  vtkSmartPointer<vtkActorCollection> m_lowWinOcclusalActors;
  int m_windowWidth = 0;
  ViewpointControlFB* m_viewpointControl = nullptr;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> m_sectionSources;
  std::string m_languageFilePath;
  ToothID m_cutTeeth[2] = {-1, -1};
  // False after an open that found no start tooth: the slider and selection wait for the next open.
  bool m_hasStart = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(TeethProfileFB)
