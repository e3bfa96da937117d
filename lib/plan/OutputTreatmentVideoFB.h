#pragma once

#include <string>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "plan/VideoFrameSource.h"

class QString;

// Records a played treatment plan as a video: after each shown stage the main
// window asks for one PNG of itself in the work folder's "frames/", and at the
// last stage the script beside the program assembles the frames into an MP4.
class MOLVRALIB_API OutputTreatmentVideoFB : public AbstractFunctionBlock {
 public:
  // The script gets the value plus one as its speed code.
  enum FrameRate { FRAME_RATE_SLOW = 0, FRAME_RATE_NORMAL = 1, FRAME_RATE_FAST = 2 };
  // One stage is shown this long while the video is recorded.
  static constexpr int kStageIntervalMs = 800;

  OutputTreatmentVideoFB();
  ~OutputTreatmentVideoFB() override;

 protected:
  void OnFBInit() override;

 public:
  void OnFBOpen() override;
  void OnFBClose() override;

  // The program's window pictures; the source must outlive the recording.
  virtual void SetFrameSource(VideoFrameSource* source);
  // UTF-8.
  virtual void Setm_vediopicPath(std::string path);
  virtual void Setm_videoFileName(std::string name);
  virtual void Setm_StartStep(int step);

  void SetFrameRate(FrameRate rate) { m_frameRate = rate; }
  FrameRate GetFrameRate() const { return m_frameRate; }
  int GetStartStep() const { return m_StartStep; }
  // The full path of the last video started (UTF-8).
  std::string GetVideoFileName() const { return m_videoFileName; }

  // Milliseconds each stage stays on screen while recording; tests play faster.
  int GetStageInterval() const { return m_stageInterval; }
  void SetStageInterval(int ms) { m_stageInterval = ms; }

  // The work folder's "frames/" (UTF-8); empty without an absolute work folder.
  std::string GetFramesFolder() const;
  // Folder holding the video script, with a trailing "/"; the program's
  // folder unless a test points it elsewhere.
  void SetScriptFolder(const std::string& folder) { m_scriptFolder = folder; }

  // Empties (or creates) the frames folder. False without an absolute work
  // folder, when nothing is deleted, or when the folder cannot be made empty.
  bool StartRecord();
  // Saves the frame source's picture as frame step - start step; false when
  // the block is closed, there is no source or the picture could not be written.
  bool RecordOneFrame(int step);
  // Starts the video script on the frames; true only when the script was
  // found and started. The script runs on after this returns.
  bool EndRecording();

 private:
  // Deletes everything inside the folder, which must be the frames folder;
  // links are removed as links and never followed.
  bool ClearFolder(const QString& path);
  // The MP4 path in the chosen folder, or empty when the folder is missing.
  QString VideoPath() const;

  VideoFrameSource* m_frameSource = nullptr;
  std::string m_vediopicPath;
  std::string m_videoFileName = "outputVideo.mp4";
  int m_StartStep = 0;
  FrameRate m_frameRate = FRAME_RATE_NORMAL;
  int m_stageInterval = kStageIntervalMs;
  std::string m_scriptFolder;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(OutputTreatmentVideoFB)
