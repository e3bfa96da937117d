/*
 * Ties the shared ProductionPageDialog to one server page: the constructor passes the texts and
 * size, and LoadConfirmForProduction builds the address with the case id and hands it to
 * LoadFirstPage.
 */
#include "cases/ConfirmForProductionFramelessWidget.h"

#include "IniSetting.h"
#include "cases/CasePageUrl.h"

namespace {

ProductionPageDialog::Texts ConfirmTexts() {
  // Language 1 selects English and every other value Chinese, whose literals are UTF-8 bytes and
  // therefore go through fromUtf8.
  const bool english = IniSetting::GetLanguage() == 1;
  return {english ? QString("confirm to produce") : QString::fromUtf8("确认生产"),
          english ? QString("aligner manufacturing order") : QString::fromUtf8("牙套生产单"),
          english ? QString("download production order") : QString::fromUtf8("下载生产单")};
}

}  // namespace

ConfirmForProductionFramelessWidget::ConfirmForProductionFramelessWidget(QWidget* parent)
    : ProductionPageDialog(ConfirmTexts(), QSize(915, 835), parent) {}

void ConfirmForProductionFramelessWidget::LoadConfirmForProduction(const QString& caseId,
                                                                   const QString& patientNamePy) {
  LoadFirstPage(caseId, patientNamePy, CasePageUrl("confirmForProduction", {{"caseId", caseId}}));
}
