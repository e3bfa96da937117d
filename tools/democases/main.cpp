// molvra-demo-cases <source store> <output store>: the demo store the run
// command serves: the sample store of the sources plus two cases of the jaw
// generator, a scans-only case (2001) and a designed case (2002); the sample
// store's own scans become 2001's. The build runs it, so no mesh files are
// kept in the sources.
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

#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "net/CaseFileType.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"

#include "tests/support/DentalJaws.h"
#include "tests/support/SyntheticScans.h"

namespace {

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

// The jaw generator's scans, as a scanner gives them: one surface of teeth
// and gum each, about 200,000 triangles, in the scanner's frame, the upper
// jaw above the lower one in the bite.
bool WriteDemoScans(const std::string& folder) {
  QDir().mkpath(QString::fromStdString(folder));
  const molvra::test::Dentition scans = molvra::test::MakeDemoScans();
  molvra::test::WriteStl(scans.jaw[0].scan, folder + "/s0.stl");
  molvra::test::WriteStl(scans.jaw[1].scan, folder + "/x0.stl");
  return QFileInfo(QString::fromStdString(folder + "/s0.stl")).size() > 84 &&
         QFileInfo(QString::fromStdString(folder + "/x0.stl")).size() > 84;
}

// The sample store's cases that download scans get the same jaws as the
// scans-only case, copied from its folder.
bool ReplaceStoreScans(const QString& scans, const QString& objects) {
  bool ok = true;
  for (const char* key : {"1001/s0.stl", "1001/x0.stl", "1002/s0.stl"}) {
    const QString target = objects + "/" + key;
    if (!QFileInfo::exists(target)) continue;
    QFile::remove(target);
    ok = QFile::copy(scans + "/" + QFileInfo(target).fileName(), target) && ok;
  }
  return ok;
}

// A 28-tooth case designed from the generator's jaws, saved with the case
// model's own writers, in the frame a case file keeps (incisors toward +z,
// the upper jaw at +y): the generator's own. Every tooth stands at its
// scanned place, its gum line the crown's neck.
bool WriteDesigned(const std::string& folder) {
  MolvraData data;
  // The jaws as the repair left them when the case was designed.
  const molvra::test::Dentition dentition = molvra::test::MakeDentition(200000, true, false);
  molvra::test::BuildDentalCase(data, folder, "2002", dentition);
  MouthObject* mouth = data.GetMouthObject();
  // The seeds the case was segmented from, one on each crown's middle, kept
  // with the segmentation block's own writer.
  FunctionBlockManager manager;
  auto* split = new SplitTeethFB;
  manager.RegisterGenerator(split);
  manager.SetMolvraData(&data);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SeedObject* seeds = data.GetSeedObject(arch);
    for (const molvra::test::DentalTooth& tooth : dentition.jaw[arch == kUpperArch ? 0 : 1].teeth) {
      SeedInfo seed;
      seed.toothId = tooth.id;
      seed.toothType = 0;
      seed.seedPoint = tooth.seed;
      seeds->AddSeed(seed);
    }
    seeds->SetIdsProvisional(false);
    split->RecordSeedAndCuttingline(arch);
  }
  // The scans the case was designed from travel with it.
  molvra::test::WriteStl(dentition.jaw[0].scan, folder + "/s0.stl");
  molvra::test::WriteStl(dentition.jaw[1].scan, folder + "/x0.stl");
  return mouth->SaveRtdFile() && mouth->SaveSrtdFile() && mouth->SaveTeethTypeData() && mouth->SaveAngleCalBowData() &&
         mouth->SaveCmvCreateTeethBase() && mouth->SaveEnvironmentStateBeforeClose();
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
  if (!WriteDemoScans((work + "/2001").toStdString()) || !WriteDesigned((work + "/2002").toStdString()) ||
      !ReplaceStoreScans(work + "/2001", output + "/objects")) {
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
