#pragma once

#include <QString>
#include <memory>

#include "widgets/FramelessWidget.h"

class AntialiasingMovieLabel;
class QMovie;
class SubTitleBarWidget;

// The demonstration player: plays the named animation of the resources until
// another is asked for.
class AutoPlayIntro : public FramelessWidget {
  Q_OBJECT

 public:
  explicit AutoPlayIntro(QWidget* parent = nullptr);
  ~AutoPlayIntro() override;

  AntialiasingMovieLabel* MovieLabel() const { return m_movieLabel; }
  QMovie* CurrentMovie() const { return m_movie.get(); }

 public slots:
  void onOperateVideoPlay(QString playFileName);

 private:
  SubTitleBarWidget* m_titleBar = nullptr;
  AntialiasingMovieLabel* m_movieLabel = nullptr;
  std::shared_ptr<QMovie> m_movie;
};
