/*
 * Switches Qt's process-wide locale codec to GBK for an object's lifetime, puts the earlier one
 * back on destruction, and converts UTF-8 text through whichever locale codec is current.
 */
#include "tests/support/LocalCodePage.h"

#include <QString>
#include <QTextCodec>

namespace molvra::test {

GbkLocalCodePage::GbkLocalCodePage() : m_previous(QTextCodec::codecForLocale()) {
  if (QTextCodec* gbk = QTextCodec::codecForName("GBK")) {
    QTextCodec::setCodecForLocale(gbk);
    m_active = true;
  }
}

GbkLocalCodePage::~GbkLocalCodePage() { QTextCodec::setCodecForLocale(m_previous); }

std::string GbkLocalCodePage::Local(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).toLocal8Bit().toStdString();
}

}  // namespace molvra::test
