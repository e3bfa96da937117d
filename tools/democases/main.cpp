// molvra-demo-cases <source store> <output store>: the demo store the run
// command serves: the sample store of the sources plus two realistic cases
// generated from the test data, a scans-only case (2001, crowns fused into the
// gum) and a designed case
// (2002). The build runs it, so no mesh files are kept in the sources.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "net/CaseFileType.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// Jaws of about this size, as an intra-oral scanner gives them.
constexpr int kJawTriangles = 200000;
const char kUpdateTime[] = "2026-12-01T09:00:00Z";

bool CopyTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + "/" + QDir(from).relativeFilePath(source);
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    if (!QFile::copy(source, target)) return false;
  }
  return true;
}

// Fixed uuids keep the store the same from build to build.
QString Uuid(const QString& caseId, int index) {
  return QString("00000000-0000-4000-8000-%1%2").arg(caseId.toInt(), 6, 10, QChar('0')).arg(index, 6, 10, QChar('0'));
}

// Every file of the case folder becomes an object under the client's key
// "<case id>/<relative path>-<kind>-<uuid>" and a file record of the case.
bool StoreCaseFolder(const QString& caseFolder, const QString& caseId, const QString& objects, QJsonArray* files) {
  QDirIterator it(caseFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  QStringList paths;
  while (it.hasNext()) paths << it.next();
  paths.sort();
  int index = 0;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    const int kind = CaseFileType::GetFileTypeByName(info);
    if (kind <= 0) continue;
    const QString relative = QDir(caseFolder).relativeFilePath(path);
    const QString key = QString("%1/%2-%3-%4").arg(caseId, relative).arg(kind).arg(Uuid(caseId, ++index));
    const QString target = objects + "/" + key;
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    if (!QFile::copy(path, target)) return false;
    files->append(
        QJsonObject{{"fileName", info.fileName()}, {"fileKeyId", kind}, {"key", key}, {"updateTime", kUpdateTime}});
  }
  return !files->isEmpty();
}

QJsonObject CaseRecord(const QString& id, const QString& name, int status, const QJsonArray& files, int upperSteps) {
  return QJsonObject{{"caseId", id},
                     {"caseAliasId", "MV-" + id},
                     {"patientName", name},
                     {"patientNamePy", name.toLower() + ";" + name.left(3).toUpper()},
                     {"doctorName", "Dr. Chen"},
                     {"gender", 1},
                     {"age", 31},
                     {"createTime", "2026-12-01T08:30:00"},
                     {"caseStatus", status},
                     {"caseCategories", 2},
                     {"initCaseCategories", 2},
                     {"designer", 1},
                     {"physician", 2},
                     {"tpProcess", 2},
                     {"assortDeptId", 1},
                     {"refetchCount", 0},
                     {"upperTotalStep", upperSteps},
                     {"lowerTotalStep", upperSteps},
                     {"designCenterName", "Demo Center"},
                     {"files", files},
                     {"schemes", QJsonArray()}};
}

// The scans-only case's jaws have their crowns fused into the gum, as a
// scanner gives them, so that they segment. They are written in the scanner's
// frame the orientation step starts from (incisors toward +y, the upper jaw's
// crowns toward -z, the patient's right at +x): the generator's mouth frame
// (x, y, z) turned by (x, y, z) -> (-x, z, y). The upper jaw sits above the
// lower one as a bite is scanned, which is what tells the orientation step
// which way is up.
vtkSmartPointer<vtkPolyData> FusedScan(int arch) {
  constexpr double kUpperLift = 12.0;
  molvra::test::FusedJawOptions options;
  options.arch = arch;
  options.triangles = kJawTriangles;
  vtkSmartPointer<vtkPolyData> mesh = molvra::test::MakeFusedJaw(options).mesh;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    mesh->GetPoints()->SetPoint(i, -p[0], p[2], p[1] + (arch == 0 ? kUpperLift : 0.0));
  }
  return mesh;
}

bool WriteFusedScans(const std::string& folder) {
  QDir().mkpath(QString::fromStdString(folder));
  molvra::test::WriteStl(FusedScan(0), folder + "/s0.stl");
  molvra::test::WriteStl(FusedScan(1), folder + "/x0.stl");
  return true;
}

// The designed case stands in the frame a case file keeps (incisors toward
// +z, the upper jaw at +y), so that the standard views show it as they show
// any case: the generator's (x, y, z) turned to (-x, z, y).
const std::vector<double> kCaseFileFrame = {-1, 0, 0, 0, 0, 1, 0, 1, 0};

CVector3d Turned(const CVector3d& p) { return CVector3d(-p[0], p[2], p[1]); }

vtkSmartPointer<vtkPolyData> TurnedJaw(int arch) {
  vtkSmartPointer<vtkPolyData> mesh = molvra::test::MakeSyntheticJaw(kJawTriangles, arch).mesh;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
    mesh->GetPoints()->SetPoint(i, Turned(CVector3d(mesh->GetPoint(i))).Data());
  return mesh;
}

bool WriteScansOnly(const std::string& folder) {
  QDir().mkpath(QString::fromStdString(folder));
  molvra::test::WriteStl(TurnedJaw(0), folder + "/s0.stl");
  molvra::test::WriteStl(TurnedJaw(1), folder + "/x0.stl");
  return true;
}

// A synthetic 28-tooth case saved with the case model's own writers.
bool WriteDesigned(const std::string& folder) {
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth.clear();
  for (int id = 2; id <= 15; ++id) options.teeth.push_back(id);
  for (int id = 18; id <= 31; ++id) options.teeth.push_back(id);
  options.jawTriangles = kJawTriangles;
  options.frame = kCaseFileFrame;
  molvra::test::BuildSyntheticCase(data, folder, "2002", options);
  MouthObject* mouth = data.GetMouthObject();
  // The generator marks its ordinary teeth 1; the program's ordinary tooth
  // is 0, and only those count as moved when a plan is made.
  for (ToothID id : options.teeth)
    if (ToothObject* tooth = mouth->GetToothObject(id); tooth && tooth->GetToothType() == 1) tooth->SetToothType(0);
  // The seeds the case was segmented from, one on each crown's top, kept
  // with the segmentation block's own writer.
  FunctionBlockManager manager;
  auto* split = new SplitTeethFB;
  manager.RegisterGenerator(split);
  manager.SetMolvraData(&data);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const molvra::test::SyntheticJaw jaw = molvra::test::MakeSyntheticJaw(kJawTriangles, arch == kUpperArch ? 0 : 1);
    SeedObject* seeds = data.GetSeedObject(arch);
    for (ToothID id : options.teeth) {
      const auto tooth = jaw.teeth.find(id);
      if (tooth == jaw.teeth.end()) continue;
      SeedInfo seed;
      seed.toothId = id;
      seed.toothType = 0;
      seed.seedPoint = Turned(tooth->second.tip);
      seeds->AddSeed(seed);
    }
    seeds->SetIdsProvisional(false);
    split->RecordSeedAndCuttingline(arch);
  }
  // The scans the case was designed from travel with it.
  return WriteScansOnly(folder) && mouth->SaveRtdFile() && mouth->SaveSrtdFile() && mouth->SaveTeethTypeData() &&
         mouth->SaveAngleCalBowData() && mouth->SaveCmvCreateTeethBase() && mouth->SaveEnvironmentStateBeforeClose();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: molvra-demo-cases <source store> <output store>\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  if (!CopyTree(source, output)) {
    std::fprintf(stderr, "molvra-demo-cases: cannot copy %s\n", argv[1]);
    return 1;
  }
  const QString work = output + "/.generated";
  QDir(work).removeRecursively();
  if (!WriteFusedScans((work + "/2001").toStdString()) || !WriteDesigned((work + "/2002").toStdString())) {
    std::fprintf(stderr, "molvra-demo-cases: the sample cases were not written\n");
    return 1;
  }
  QJsonArray scans, designed;
  if (!StoreCaseFolder(work + "/2001", "2001", output + "/objects", &scans) ||
      !StoreCaseFolder(work + "/2002", "2002", output + "/objects", &designed)) {
    std::fprintf(stderr, "molvra-demo-cases: the sample objects were not written\n");
    return 1;
  }
  QDir(work).removeRecursively();

  QFile file(output + "/cases.json");
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QJsonArray cases = QJsonDocument::fromJson(file.readAll()).array();
  file.close();
  cases.append(CaseRecord("2001", "Wang Fang", 15, scans, 0));
  cases.append(CaseRecord("2002", "Zhao Lei", 18, designed, 0));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(cases).toJson()) <= 0) {
    std::fprintf(stderr, "molvra-demo-cases: %s was not written\n", qPrintable(file.fileName()));
    return 1;
  }
  return 0;
}
