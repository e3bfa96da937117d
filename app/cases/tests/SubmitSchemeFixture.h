#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "WorkbenchMessageBox.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "cases/SubmitSchemeWidget.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

// A case of the work folder with its plans made through the real plan block
// of the process, the local case server holding the case in a store, and the
// message boxes answered and recorded.
class SubmitSchemeTest : public ::testing::Test {
 protected:
  static constexpr const char* kCaseId = "S58";

  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(1);
    root = molvra::test::MakeTempDir("submit-scheme");
    ASSERT_TRUE(IniSetting::SetWorkDir(QString::fromStdString(root)));
    manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
    manager->SetMolvraData(&data);
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    // The case folder lies in the work folder under the case id, where the
    // data sync looks for it.
    const std::string caseFolder = root + "/" + kCaseId + "/";
    std::filesystem::create_directories(caseFolder);
    molvra::test::BuildMovementCase(data, caseFolder, kCaseId, options);
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    ASSERT_NE(plan, nullptr);
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    planFolder = QString::fromStdString(data.GetMouthObject()->GetPatientPath(true)) + "UserDataInfo/Treatment";
    ASSERT_EQ(QDir::cleanPath(planFolder),
              QDir::cleanPath(IniSetting::GetWorkFolder() + "/" + kCaseId + "/UserDataInfo/Treatment"));
    CurrentCaseStore::GetInstance().Reset();
    CurrentCaseStore::GetInstance().SetCaseId(kCaseId);
    SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool) {
      boxes << title + ": " + content;
      return 1;
    });
  }
  void TearDown() override {
    SetWorkbenchMessageRunner(nullptr);
    window.reset();
    server.reset();
    NetworkRequestFrame::ClearLoginToken();
    manager->CloseCaseData();
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    IniSetting::SetWorkDir("Default");
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // A store with the case at `status` and the given audit processes
  // (absent: the server's own two), logged in.
  void StartServer(const QJsonArray* processes = nullptr, const QByteArray& script = QByteArray(), int status = 15) {
    store = QString::fromStdString(root) + "/store";
    ASSERT_TRUE(WriteSyncStore(store, {kCaseId}));
    if (status != 15) {
      QFile cases(store + "/cases.json");
      ASSERT_TRUE(cases.open(QIODevice::WriteOnly | QIODevice::Truncate));
      cases.write(QJsonDocument(QJsonArray{QJsonObject{{"caseId", kCaseId}, {"caseStatus", status}}})
                      .toJson(QJsonDocument::Compact));
    }
    QFile::remove(store + "/server.json");
    if (processes) {
      QFile serverFile(store + "/server.json");
      ASSERT_TRUE(serverFile.open(QIODevice::WriteOnly));
      serverFile.write(QJsonDocument(QJsonObject{{"auditProcess", *processes}}).toJson());
    }
    server = std::make_unique<CaseServerProcess>();
    ASSERT_TRUE(server->StartStore(store, script)) << server->LastError().toStdString();
    server->PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
  }
  static QJsonArray TwoProcesses() {
    return QJsonArray{QJsonObject{{"seqNum", 1}, {"auditProcess", "expert audit"}},
                      QJsonObject{{"seqNum", 2}, {"auditProcess", "production"}}};
  }

  // A plan of one jaw under the name; one tooth moved by mm gives
  // ceil(mm / 0.25) stages.
  void MakePlan(ArchType arch, const std::string& name, double mm) {
    plan->SetTreatmentPlaneName(name);
    CoordinateSystem* frame = data.GetMouthObject()->GetToothObject(arch == kUpperArch ? 8 : 24)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> start, moved;
    start->DeepCopy(frame->GetMatrix());
    moved->DeepCopy(start);
    moved->SetElement(0, 3, moved->GetElement(0, 3) + mm);
    frame->SetMatrix(moved);
    ASSERT_EQ(plan->CreateFinalStateTp(arch), name);
    frame->SetMatrix(start);
  }

  void OpenWindow() {
    window = std::make_unique<SubmitSchemeFramelessWidget>();
    window->InitSubmitScheme();
    window->show();
  }
  SubmitSchemeWidget* Form() const { return window->GetSubmitSchemeWidget(); }
  // Clicks "+ add" (the last tab).
  void Add() const { Form()->ClickTabBar(Form()->TabWidget()->count() - 1); }
  QStringList TabTitles() const;

  // The plan folder's files, gum folders included, as relative paths.
  QStringList Listing() const;
  // The requests the server saw, "METHOD /path".
  QStringList Requests() const;
  QList<QJsonObject> LoggedBodies(const QString& path) const;

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  TreatmentPlanFB* plan = nullptr;
  std::string root;
  QString planFolder;
  QString store;
  std::unique_ptr<CaseServerProcess> server;
  std::unique_ptr<SubmitSchemeFramelessWidget> window;
  QStringList boxes;

 private:
  int m_language = -1;
};
