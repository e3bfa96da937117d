#pragma once

#include <string>

class QTextCodec;

namespace molvra::test {

// The local 8-bit code page of a Chinese Windows system (GBK) for the life
// of the object, so that a test hands the library a work folder in the local
// code page as the program does there. The previous code page comes back at
// the end.
class GbkLocalCodePage {
 public:
  GbkLocalCodePage();
  ~GbkLocalCodePage();
  GbkLocalCodePage(const GbkLocalCodePage&) = delete;
  GbkLocalCodePage& operator=(const GbkLocalCodePage&) = delete;

  // False when this Qt has no GBK codec.
  bool Active() const { return m_active; }
  // A UTF-8 text in the local code page.
  static std::string Local(const std::string& utf8);

 private:
  QTextCodec* m_previous;
  bool m_active = false;
};

}  // namespace molvra::test
