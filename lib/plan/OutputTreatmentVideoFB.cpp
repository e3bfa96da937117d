/*
 * Records treatment steps as numbered pictures in a frames folder under the case's work folder,
 * then starts an external script on them to make the video. StartRecord must come first to create
 * or empty that folder, RecordOneFrame then saves one picture per call, and EndRecording builds
 * the output path and launches the script. The last two need the open state and a frame source.
 */
#include "plan/OutputTreatmentVideoFB.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessLauncher.h"
#include "platform/VideoScript.h"

namespace {

// Removes what lies inside `folder`; entries that are links go as links.
bool RemoveContents(const QString& folder) {
  bool ok = true;
  const QDir dir(folder);
  // Hidden and system entries are included, because one left behind would keep rmdir from removing
  // its folder.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink() || !entry.isDir()) {
      // The removal stands before && so that it still runs after an earlier failure and the folder
      // is emptied as far as possible.
      ok = QFile::remove(entry.absoluteFilePath()) && ok;
    } else {
      ok = RemoveContents(entry.absoluteFilePath()) && ok;
      ok = dir.rmdir(entry.fileName()) && ok;
    }
  }
  return ok;
}

}  // namespace

OutputTreatmentVideoFB::OutputTreatmentVideoFB() {
  m_type = FB_OUTPUT_TREATMENT_VIDEO;
  m_scriptFolder = molvra::platform::GetExePath();
}

OutputTreatmentVideoFB::~OutputTreatmentVideoFB() = default;

void OutputTreatmentVideoFB::OnFBInit() {}

void OutputTreatmentVideoFB::OnFBOpen() {}

void OutputTreatmentVideoFB::OnFBClose() { m_StartStep = 0; }

void OutputTreatmentVideoFB::SetFrameSource(VideoFrameSource* source) { m_frameSource = source; }

void OutputTreatmentVideoFB::Setm_vediopicPath(std::string path) { m_vediopicPath = std::move(path); }

void OutputTreatmentVideoFB::Setm_videoFileName(std::string name) { m_videoFileName = std::move(name); }

void OutputTreatmentVideoFB::Setm_StartStep(int step) { m_StartStep = step; }

std::string OutputTreatmentVideoFB::GetFramesFolder() const {
  if (!m_molvraData) return "";
  const QString work = QString::fromStdString(m_molvraData->GetWorkPath(true));
  // An empty or relative work folder would put "frames/" under the current
  // folder, which the recording then empties.
  if (work.isEmpty() || QDir::isRelativePath(work)) return "";
  // Both "/data/work" and "/data/work/" give "/data/work/frames/".
  return (work.endsWith('/') ? work : work + '/').toStdString() + "frames/";
}

bool OutputTreatmentVideoFB::StartRecord() {
  const QString frames = QString::fromStdString(GetFramesFolder());
  if (frames.isEmpty()) {
    LOG_WARNING("OutputTreatmentVideoFB::StartRecord: no work folder, nothing recorded");
    return false;
  }
  // A link in the place of the folder would lead the emptying elsewhere.
  if (QFileInfo(QDir::cleanPath(frames)).isSymLink()) {
    LOG_WARNING("OutputTreatmentVideoFB::StartRecord: the frames folder is a link: ", frames.toStdString());
    return false;
  }
  // Old pictures are removed, or a shorter recording would leave later stages of the previous one
  // among its frames.
  if (QFileInfo(frames).isDir()) return ClearFolder(frames);
  return QDir().mkpath(frames);
}

bool OutputTreatmentVideoFB::ClearFolder(const QString& path) {
  const QString frames = QString::fromStdString(GetFramesFolder());
  // Both paths are cleaned before the comparison, so a trailing slash makes no difference, and any
  // other folder is refused before anything is deleted.
  if (frames.isEmpty() || QDir::cleanPath(path) != QDir::cleanPath(frames)) {
    LOG_WARNING("OutputTreatmentVideoFB::ClearFolder: not the frames folder: ", path.toStdString());
    return false;
  }
  if (!QFileInfo(path).isDir()) {
    LOG_WARNING("Directory does not exist: ", path.toStdString());
    return false;
  }
  return RemoveContents(path);
}

bool OutputTreatmentVideoFB::RecordOneFrame(int step) {
  if (!m_opened || !m_frameSource) return false;
  const std::string frames = GetFramesFolder();
  if (frames.empty()) return false;
  // Numbering is relative to the start step: start 5 and step 7 give Stage_2.png.
  return m_frameSource->SaveFrame(frames + "/Stage_" + std::to_string(step - m_StartStep) + ".png");
}

QString OutputTreatmentVideoFB::VideoPath() const {
  // Resolves links and gives an empty string for a folder that does not exist. m_molvraData is
  // used below without a test, so callers must check it first, as EndRecording does.
  const QString folder = QFileInfo(QString::fromStdString(m_vediopicPath)).canonicalFilePath();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return "";
  std::string acronym = m_molvraData->GetPatientNameAcronym();
  // For the bytes 41 42 C3 A9 the one at index 3 continues a character, so the cut moves back to 2
  // and "AB" remains.
  if (acronym.size() > 3) {
    // Three bytes, backed off to the start of a UTF-8 character.
    std::size_t cut = 3;
    while (cut > 0 && (static_cast<unsigned char>(acronym[cut]) & 0xC0) == 0x80) --cut;
    acronym.resize(cut);
  }
  const QString name = molvra::platform::VideoNamePart(QString::fromStdString(acronym)) +
                       molvra::platform::VideoNamePart(QString::fromStdString(m_molvraData->GetCaseAliasId())) + "-" +
                       QString::number(m_molvraData->GetNumberOfCaseDesigns()) + ".mp4";
  const QString path = folder + "/" + name;
  // A name containing a separator would put the file in another folder; such a path is refused.
  if (QFileInfo(path).absolutePath() != folder) return "";
  return path;
}

bool OutputTreatmentVideoFB::EndRecording() {
  if (!m_opened || !m_frameSource || !m_molvraData) return false;
  const QString frames = QString::fromStdString(GetFramesFolder());
  if (frames.isEmpty()) return false;
  const QString video = VideoPath();
  if (video.isEmpty()) {
    LOG_WARNING("OutputTreatmentVideoFB::EndRecording: no output folder: ", m_vediopicPath);
    return false;
  }
  m_videoFileName = video.toStdString();

  QStringList arguments{frames, video,
                        QString("%1x%2").arg(m_frameSource->FrameWidth()).arg(m_frameSource->FrameHeight())};
  // The rate is passed as the enum value plus 1, and the argument is left out when the value is
  // outside the range.
  if (m_frameRate >= FRAME_RATE_SLOW && m_frameRate <= FRAME_RATE_FAST)
    arguments << QString::number(static_cast<int>(m_frameRate) + 1);

  const QString script = QString::fromStdString(m_scriptFolder) + molvra::platform::VideoScriptName();
  const QFileInfo info(script);
  if (QDir::isRelativePath(script) || !info.isFile() || !info.isExecutable()) {
    LOG_WARNING("OutputTreatmentVideoFB::EndRecording: no video script at ", script.toStdString());
    return false;
  }
  // The script runs detached, so true means that it started, not that the video is finished.
  const bool started =
      molvra::platform::ProcessLauncher::System().StartDetached(info.absoluteFilePath(), arguments, false);
  if (!started) LOG_WARNING("OutputTreatmentVideoFB::EndRecording: the video script did not start");
  return started;
}
