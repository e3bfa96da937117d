// Case list replies: the list and related-list parsers, then the table model
// and every cell the list paints, take any bytes and always return.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cases/PatientListDelegate.h"
#include "cases/PatientListModel.h"
#include "net/GenerateJson.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts of the model need a GUI application; no display is used.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Kept to the end of the process: Qt's platform plugin is not meant to be
  // torn down before exit.
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
  int page = -1, pages = -1, total = -1;
  QList<PatientListData> rows = GenerateJson::ParseCaseList(reply, page, pages, total);
  rows += GenerateJson::ParseRefetchCaseList(reply);
  PatientListModel model;
  model.SetCaseList(rows);
  // Unsigned: the parsed numbers may be INT_MAX, and only the touch counts.
  unsigned sink = unsigned(page) + unsigned(pages) + unsigned(total);
  for (int row = -1; row <= model.rowCount(); ++row) {
    for (int column = -1; column <= model.columnCount(); ++column) {
      const QModelIndex index = model.index(row, column);
      for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::FontRole), int(Qt::TextAlignmentRole)})
        sink += model.data(index, role).isValid();
    }
    const PatientListData record = model.GetCase(row);
    sink += unsigned(PatientListDelegate::StepsText(record).size());
    sink += unsigned(PatientListDelegate::ShortName(record.patientName, 120).size());
    sink += unsigned(PatientListModel::DesignerText(record).size());
    sink += unsigned(model.FindRowByAlias(record.caseAliasId));
  }
  volatile unsigned keep = sink;
  (void)keep;
  return 0;
}
