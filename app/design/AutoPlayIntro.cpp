#include "design/AutoPlayIntro.h"

#include <QMovie>

#include "IniSetting.h"
#include "design/AntialiasingMovieLabel.h"
#include "widgets/SubTitleBarWidget.h"

AutoPlayIntro::AutoPlayIntro(QWidget* parent) : FramelessWidget(parent) {
  const int language = IniSetting::GetLanguage();
  const bool english = language != -1 && language != 0;
  m_titleBar = new SubTitleBarWidget(english ? "demostration" : QString::fromUtf8("操作视频"), 0, this);
  m_titleBar->setFixedHeight(40);
  m_movieLabel = new AntialiasingMovieLabel(this);
  m_movieLabel->setScaledContents(true);
  m_movieLabel->resize(320, 320);
  SetTitleBar(m_titleBar);
  SetContentWidget(m_movieLabel);
  setFixedSize(320, 360);
  SetRoundedMask(8);
}

AutoPlayIntro::~AutoPlayIntro() {
  // The label must not paint a movie that is going away.
  m_movieLabel->setMovie(nullptr);
  delete m_titleBar;
  delete m_movieLabel;
  m_movie.reset();
}

void AutoPlayIntro::onOperateVideoPlay(QString playFileName) {
  const QString path = QString(":/autoPlay/autoPlay/%1.gif").arg(playFileName);
  auto movie = std::make_shared<QMovie>(path, QByteArray());
  // The label lets go of the old movie before it is deleted.
  m_movieLabel->setMovie(movie.get());
  m_movie = movie;
  movie->start();
}
