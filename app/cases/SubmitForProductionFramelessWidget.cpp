/*
 * Supplies the shared production dialog with its texts, its size and the address of the submission
 * page; the page handling itself is left to the base class.
 */
#include "cases/SubmitForProductionFramelessWidget.h"

#include "IniSetting.h"
#include "cases/CasePageUrl.h"

namespace {

// Called only while the dialog is constructed, so the language setting of that moment decides. 1
// selects English, other values Chinese.
ProductionPageDialog::Texts SubmitTexts() {
  const bool english = IniSetting::GetLanguage() == 1;
  return {english ? QString("submission for production") : QString::fromUtf8("提交生产"),
          english ? QString("aligner production sheet") : QString::fromUtf8("牙套生产单"),
          english ? QString("download production sheet") : QString::fromUtf8("下载生产单")};
}

}  // namespace

SubmitForProductionFramelessWidget::SubmitForProductionFramelessWidget(QWidget* parent)
    : ProductionPageDialog(SubmitTexts(), QSize(1280, 800), parent) {
  setObjectName("SubmitForProductionFramelessWidget");
  setStyleSheet("QDialog#SubmitForProductionFramelessWidget{background-color:#F1F1F1;}");
}

void SubmitForProductionFramelessWidget::LoadSubmitForProduction(const QString& caseId, int doctorId,
                                                                 const QString& patientNamePy) {
  // Query values are text, so a doctor id of 7 is sent as "7".
  LoadFirstPage(
      caseId, patientNamePy,
      CasePageUrl("submitForProductionWidget", {{"caseId", caseId}, {"doctorId", QString::number(doctorId)}}));
}
