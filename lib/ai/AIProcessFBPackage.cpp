// The AI block's teeth package: the teeth and their key points the server aligns from, zipped.
#include "ai/AIProcessFB.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <JlCompress.h>
#include <QFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QString>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkQuadricDecimation.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>

#include "ai/AIProcessFBFiles.h"
#include "ai/KeyPointFiles.h"
#include "ai/KeyPointPredictor.h"
#include "ai/LocalKeyPoints.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"

namespace fs = std::filesystem;

using ai_process_files::kDataInfoFile;
using ai_process_files::MakeFolder;
using ai_process_files::WriteBytes;

namespace {

// Removes a file, or a folder only when it is empty; never recursive.
void RemoveEntry(const std::string& path) {
  std::error_code error;
  fs::remove(fs::u8path(path), error);
}

rapidjson::Value Triple(const CVector3d& v, rapidjson::Document::AllocatorType& allocator) {
  rapidjson::Value array(rapidjson::kArrayType);
  array.PushBack(v[0], allocator).PushBack(v[1], allocator).PushBack(v[2], allocator);
  return array;
}

// VTK 9.1's STL writer has no memory output: it writes a scratch file beside
// the target, whose bytes then go through SafeFileWriter.
std::string BinaryStl(vtkPolyData* mesh, const std::string& scratch) {
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputData(mesh);
  vtkNew<vtkQuadricDecimation> decimation;
  decimation->SetInputConnection(triangles->GetOutputPort());
  decimation->SetTargetReduction(0.5);
  vtkNew<vtkSTLWriter> writer;
  writer->SetInputConnection(decimation->GetOutputPort());
  writer->SetFileTypeToBinary();
  writer->SetFileName(scratch.c_str());
  const bool written = writer->Write() == 1;
  std::string bytes;
  if (written) {
    std::ifstream file(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::error_code error;
  fs::remove(fs::u8path(scratch), error);
  return bytes;
}

// The package step's own names in its content folder.
bool IsPackageFileName(const std::string& name) {
  if (name == "teethInfo.json") return true;
  const std::string prefix = "tooth_", suffix = ".stl";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  return std::all_of(name.begin() + prefix.size(), name.end() - suffix.size(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the files a package step writes (and its scratch files) from the
// content folder; anything else there stays.
void ClearPackageFiles(const std::string& content) {
  std::error_code error;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(fs::u8path(content), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().u8string();
    if (it->is_regular_file(error) && (IsPackageFileName(name) || name.rfind(".molvra-stl-", 0) == 0))
      stale.push_back(it->path());
  }
  for (const fs::path& path : stale) fs::remove(path, error);
}

// One file into the archive under the entry name.
bool AddFile(QuaZip& archive, const std::string& file, const std::string& entry) {
  QFile source(QString::fromStdString(file));
  if (!source.open(QIODevice::ReadOnly)) return false;
  QuaZipFile target(&archive);
  if (!target.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromStdString(entry), source.fileName()))) return false;
  const QByteArray bytes = source.readAll();
  const bool written = target.write(bytes) == bytes.size();
  target.close();
  return written && target.getZipError() == 0;
}

// The archive holds exactly `files`, each as "<caseId>/<file name>", the
// layout an archive of the package folder has. Written beside the target and
// renamed over it, so a failed run leaves no half archive.
bool ZipPackage(const std::string& zip, const std::string& caseId, const std::vector<std::string>& files) {
  const std::string scratch = zip + ".part";
  bool ok = true;
  {
    QuaZip archive(QString::fromStdString(scratch));
    if (!archive.open(QuaZip::mdCreate)) return false;
    for (const std::string& file : files) {
      const std::string name = fs::u8path(file).filename().u8string();
      ok = ok && AddFile(archive, file, caseId + "/" + name);
    }
    archive.close();
    ok = ok && archive.getZipError() == 0;
  }
  std::error_code error;
  if (ok) fs::rename(fs::u8path(scratch), fs::u8path(zip), error);
  if (!ok || error) {
    fs::remove(fs::u8path(scratch), error);
    return false;
  }
  return true;
}

}  // namespace

// ---- the teeth package ----

std::string AIProcessFB::SaveTeethInfoForAIAlign() {
  if (!CaseIdUsable()) {
    LOG_WARNING(" case id refused: no package");
    return std::string();
  }
  const std::string caseId = m_molvraData->GetCaseId();
  const std::string package = WorkPath() + "AI_data/" + caseId;
  const std::string content = package + "/" + caseId;
  MakeFolder(content);
  // A fresh package: what an earlier run left (before a restart, or of a
  // tooth the case no longer has) is no part of this one.
  ClearPackageFiles(content);
  MouthObject* mouth = m_molvraData->GetMouthObject();
  rapidjson::Document info;
  info.SetObject();
  auto& allocator = info.GetAllocator();
  rapidjson::Value frames(rapidjson::kArrayType);
  std::vector<std::string> written;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    const std::string fdi = std::to_string(ToothIDToFDI(id));
    const std::string stl = content + "/tooth_" + fdi + ".stl";
    const std::string bytes =
        tooth->GetToothPolyData() ? BinaryStl(tooth->GetToothPolyData(), content + "/.molvra-stl-" + fdi) : "";
    if (!bytes.empty() && WriteBytes(stl, bytes)) written.push_back(stl);
    const CoordinateSystem* frame = tooth->GetCoordinateSystem();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("toothId", rapidjson::Value(fdi.c_str(), allocator), allocator);
    object.AddMember("occ", Triple(frame->GetPoint(1), allocator), allocator);
    object.AddMember("md", Triple(frame->GetAxis1(), allocator), allocator);
    object.AddMember("fl", Triple(-frame->GetAxis2(), allocator), allocator);
    object.AddMember("ie", Triple(-frame->GetAxis3(), allocator), allocator);
    frames.PushBack(object, allocator);
  }
  const bool any = !frames.Empty();
  info.AddMember("TeethCoor", frames, allocator);
  m_packageFiles = written;
  if (!any) return std::string();
  const std::string teethInfo = content + "/teethInfo.json";
  if (WriteBytes(teethInfo, keypoints::WriteCompact(info))) m_packageFiles.push_back(teethInfo);
  const std::string zip = package + ".zip";
  if (!ZipPackage(zip, caseId, m_packageFiles)) return std::string();
  return zip;
}

void AIProcessFB::UpLoadTeethToAiServer() {
  const std::string zip = SaveTeethInfoForAIAlign();
  if (zip.empty()) return;
  UploadTeethInfo info{m_molvraData->GetCaseId(), zip};
  NotifyObserver(SC_AI_UPLOAD_TEETH, &info);
}

void AIProcessFB::FinshUploadTeethToAI(bool ok) {
  LOG_NOTICE(" ok: ", ok);
  if (!m_molvraData) {
    LOG_WARNING(" no case data: outcome not recorded");
    return;
  }
  if (CaseIdUsable()) {
    const std::string package = WorkPath() + "AI_data/" + m_molvraData->GetCaseId();
    RemoveEntry(package + ".zip");
    for (const std::string& file : m_packageFiles) RemoveEntry(file);
    m_packageFiles.clear();
    // Folders only when nothing else is in them.
    RemoveEntry(package + "/" + m_molvraData->GetCaseId());
    RemoveEntry(package);
  }
  rapidjson::Value value(ok);
  keypoints::ReplaceMember(*m_AiDataInfo, "uploadTeeth", value);
  SaveDataInfoToJsonFile(WorkPath() + kDataInfoFile);
  if (ok) RequestKeyPoints();
}
