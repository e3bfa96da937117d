/*
 * Lays out the Bolton figures as a grid of titles, values and units, then fills the values on
 * request. The constructor creates the labels without any values; UpdateBoltonInfo asks the
 * calculation block for ready-made strings and writes them in. Values, units, grid rows and source
 * strings are matched by index alone, so their orders must change together.
 */
#include "design/BoltonWidget.h"

#include <QGridLayout>
#include <QLabel>

#include "IniSetting.h"
#include "arch/CalculationFB.h"
#include "core/FunctionBlockManager.h"

namespace {

constexpr const char* kSectionStyle = "QLabel{font-weight: 500; color: #262830; font-size:13px;}";
constexpr const char* kGreyStyle = "QLabel{color: rgba(52, 63, 72, 0.67); font-size:13px;}";
constexpr const char* kValueStyle = "QLabel{color: #262830; font-size: 13px;}";
// These index m_values, not grid rows: value 2 sits in row 3 and value 7 in row 9.
constexpr int kAnteriorRatio = 2, kFullRatio = 7;  // among the value labels

}  // namespace

BoltonWidget::BoltonWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("BoltonWidget");
  setStyleSheet("QWidget#BoltonWidget{ background-color:#FFFFFF;}");
  const int language = IniSetting::GetLanguage();
  // Languages -1 and 0 give the Chinese titles, and any other value the English ones.
  const bool english = language != -1 && language != 0;
  const struct {
    const char* english;
    const char* chinese;
  } titles[] = {
      {"anterior bolton index analysis", "前牙Bolton指数分析"},
      {"total crown width of upper anterior #3-3", "上颌3-3牙冠宽度之和"},
      {"total crown width of lower anterior #3-3", "下颌3-3牙冠宽度之和"},
      {"anterior teeth ratio", "前牙比"},
      {"full arch bolton index analysis", "全牙Bolton指数分析"},
      {"total crown width of upper #6-6", "上颌6-6牙冠宽度之和"},
      {"upper crowding", "上颌拥挤度"},
      {"total crown width of lower #6-6", "下颌6-6牙冠宽度之和"},
      {"lower crowding", "下颌拥挤度"},
      {"full arch ratio", "全牙比"},
  };
  for (const auto& title : titles)
    m_titles.append(new QLabel(QString::fromUtf8(english ? title.english : title.chinese), this));
  // One unit for each value, in the order of m_values. The two ratios, at 2 and 7, have only
  // blanks.
  const char* units[] = {"mm", "mm", "  ", "mm", "mm", "mm", "mm", "  "};
  for (const char* unit : units) {
    m_values.append(new QLabel(this));
    m_units.append(new QLabel(unit, this));
  }
  m_layout = new QGridLayout(this);
  m_layout->setContentsMargins(20, 12, 20, 12);
  m_layout->setSpacing(14);
  // Column 1 holds no widget; its stretch of 2 keeps the titles apart from the values in column 2.
  const int stretches[] = {3, 2, 1, 1};
  for (int column = 0; column < 4; ++column) m_layout->setColumnStretch(column, stretches[column]);
  // Maps a value's index to its grid row, skipping the section headings in rows 0 and 4. Value 3,
  // the upper 6-6 sum, goes to row 5 and value 4, the upper crowding, to row 6.
  const int valueRows[] = {1, 2, 3, 5, 6, 7, 8, 9};
  for (int row = 0; row < m_titles.size(); ++row) {
    m_titles[row]->setStyleSheet(row == 0 || row == 4 ? kSectionStyle : kGreyStyle);
    m_layout->addWidget(m_titles[row], row, 0);
  }
  for (int i = 0; i < m_values.size(); ++i) {
    m_values[i]->setStyleSheet(kValueStyle);
    m_units[i]->setStyleSheet(kGreyStyle);
    m_layout->addWidget(m_values[i], valueRows[i], 2);
    m_layout->addWidget(m_units[i], valueRows[i], 3);
  }
  m_calculationFB = dynamic_cast<CalculationFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_CALCULATION));
}

void BoltonWidget::UpdateBoltonInfo() {
  BoltonInfo info;
  // Without a block the labels show whatever a default BoltonInfo holds.
  if (m_calculationFB) m_calculationFB->GetBoltonInfo(info);
  // The rows list each jaw's crowding right after that jaw's sum.
  const std::string* texts[] = {&info.upperAnteriorWidth, &info.lowerAnteriorWidth, &info.anteriorRatio,
                                &info.upperFullWidth,     &info.upperCrowding,      &info.lowerFullWidth,
                                &info.lowerCrowding,      &info.fullRatio};
  // The loop runs over the labels, so the array above needs an entry for each of them.
  for (int i = 0; i < m_values.size(); ++i) m_values[i]->setText(QString::fromStdString(*texts[i]));
  m_values[kAnteriorRatio]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_values[kFullRatio]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The new strings may be wider or narrower than the last ones, so the size is worked out again.
  adjustSize();
}
