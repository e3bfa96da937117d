/*
 * Turns a jaw mesh into a picture, has a web service find the teeth in it, and maps the found
 * masks back to points on the mesh. The mesh is rendered off screen, captured, scaled and encoded
 * as JPEG, then posted; the mask centroids of the reply are picked through the same renderer. That
 * renderer must therefore stay unchanged between the picture and the picking. Network failures are
 * thrown as std::runtime_error, while a reply that reports no success is an ordinary result. The
 * network functions block their caller, and keep their objects on the calling thread.
 */
#include "wizard/ToothDetection.h"

#include <QBuffer>
#include <QDebug>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSslConfiguration>
#include <QTimer>
#include <opencv2/imgproc.hpp>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellLocator.h>
#include <vtkCellPicker.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkPolyDataMapper.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "IniSetting.h"
#include "net/NetworkSettings.h"

namespace {

constexpr int kDefaultTimeoutMs = 30000;

// A missing key gives an invalid QVariant, which becomes an empty string or a failed toInt; the
// callers take either as unset.
QVariant MainSetting(const char* key) {
  QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  settings.setIniCodec("UTF-8");
  return settings.value(QLatin1String(key));
}

// The case server client's rule: HTTPS, or plain HTTP to loopback or where
// Setting/allowPlainHttp allows it; never credentials in the URL.
void CheckTransport(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
      (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
    throw std::runtime_error("the tooth-detection address is not a valid http(s) URL");
  if (scheme == QLatin1String("http") && !NetworkSettings::IsLoopbackHost(url.host()) &&
      !NetworkSettings::AllowPlainHttp())
    throw std::runtime_error("plain HTTP to a tooth-detection service off this machine is not allowed");
}

QNetworkRequest MakeRequest(const QUrl& url) {
  QNetworkRequest request(url);
  // A redirect could carry the jaw image to another host.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (url.scheme().toLower() == QLatin1String("https")) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // A certificate that does not verify makes the request fail, and FinishReply turns that into
    // an exception.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(config);
  }
  return request;
}

// Waits in a local event loop for the reply, at most timeoutMs (steady
// clock) and at most kMaxReplyBytes of body; the reply is aborted past
// either. Throws the reply's error text on any failure.
QByteArray FinishReply(QNetworkReply* reply, int timeoutMs) {
  bool timedOut = false, tooLarge = false;
  const auto start = std::chrono::steady_clock::now();
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
    if (received > static_cast<qint64>(kMaxReplyBytes)) {
      tooLarge = true;
      reply->abort();
    }
  });
  // The time limit is checked every 10 ms against the steady clock, so a change of the system time
  // neither shortens nor extends the wait.
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
      timedOut = true;
      reply->abort();
      loop.quit();
    }
  });
  tick.start();
  // A reply that has already finished may have no finished signal left to end the loop, which
  // would then run on to the time limit.
  if (!reply->isFinished()) loop.exec();
  tick.stop();
  // The two flags come before the reply's error, because abort itself sets a cancel error that
  // would hide the real reason.
  if (timedOut) throw std::runtime_error("the tooth-detection service did not answer in time");
  if (tooLarge) throw std::runtime_error("the tooth-detection reply is larger than 16 MB");
  if (reply->error() != QNetworkReply::NoError) throw std::runtime_error(reply->errorString().toStdString());
  return reply->read(static_cast<qint64>(kMaxReplyBytes) + 1);
}

}  // namespace

CVector3d DetectionViewDirection(ArchType arch) {
  return arch == kLowerArch ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
}

// A configured address wins; otherwise the case server's host and port are used, and a port of 0
// or less leaves the scheme's default. StrictMode makes a malformed address invalid instead of
// repairing it, and CheckTransport then rejects it.
QUrl ToothDetectServiceUrl() {
  const QString configured = MainSetting("Setting/toothDetectUrl").toString().trimmed();
  if (!configured.isEmpty()) return QUrl(configured, QUrl::StrictMode);
  const QString host = NetworkSettings::ServerAddr().trimmed();
  QUrl url;
  url.setScheme(NetworkSettings::IsLoopbackHost(host) || NetworkSettings::AllowPlainHttp() ? "http" : "https");
  url.setHost(host);
  const int port = NetworkSettings::Port();
  if (port > 0) url.setPort(port);
  return url;
}

int ToothDetectTimeoutMs() {
  bool ok = false;
  const int ms = MainSetting("Setting/toothDetectTimeoutMs").toInt(&ok);
  // Missing, non-numeric, zero and negative values all give the default of 30000 ms.
  return ok && ms > 0 ? ms : kDefaultTimeoutMs;
}

QString BuildToothDetectUrl(const std::string& host, int port) {
  const QString name = QString::fromStdString(host);
  QUrl url;
  url.setScheme(NetworkSettings::IsLoopbackHost(name) || NetworkSettings::AllowPlainHttp() ? "http" : "https");
  url.setHost(name);
  url.setPort(port);
  return BuildToothDetectUrl(url, ToothDetectTimeoutMs());
}

// Asks the service for a sign of life before handing out the address to post to, and throws if it
// does not answer properly. With a service path of /api/ the slash is dropped, /api/toothdetect is
// queried, and the result ends in /api/toothdetect/detect.
QString BuildToothDetectUrl(const QUrl& service, int timeoutMs) {
  CheckTransport(service);
  QUrl check = service;
  QString path = service.path();
  while (path.endsWith('/')) path.chop(1);
  check.setPath(path + "/toothdetect");
  check.setQuery(QString());
  // The manager belongs to the thread that waits, whose event loop serves it. It also owns the
  // reply, so the reply is freed even when FinishReply throws.
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(MakeRequest(check));
  const QByteArray body = FinishReply(reply, timeoutMs);
  qDebug().noquote() << "tooth detection service:" << QString::fromUtf8(body.left(200));
  reply->deleteLater();
  QUrl detect = check;
  detect.setPath(check.path() + "/detect");
  return detect.toString();
}

void RenderArchImage(vtkSmartPointer<vtkPolyData> mesh, const double direction[3],
                     vtkSmartPointer<vtkRenderer>& renderer, vtkSmartPointer<vtkRenderWindow>& window, double size) {
  renderer = vtkSmartPointer<vtkRenderer>::New();
  renderer->SetBackground(0, 0, 0);
  window = vtkSmartPointer<vtkRenderWindow>::New();
  window->SetOffScreenRendering(1);
  window->AddRenderer(renderer);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(mesh);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  renderer->AddActor(actor);

  double b[6];
  mesh->GetBounds(b);
  const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  // Half the diagonal of the bounding box. A box of 60 by 60 by 30 has a diagonal of 90, so r is
  // 45.
  const double r =
      0.5 * std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]) + (b[5] - b[4]) * (b[5] - b[4]));
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetViewUp(0, 0, 1);
  camera->SetFocalPoint(c);
  // The camera stands r behind the centre, looking along direction: with (0, 1, 0) and a centre at
  // the origin it is at (0, -r, 0).
  camera->SetPosition(c[0] - r * direction[0], c[1] - r * direction[1], c[2] - r * direction[2]);
  camera->ParallelProjectionOn();
  // The parallel scale is half the visible height, so with r = 45 it is 36 and the picture shows
  // 72 units from bottom to top.
  camera->SetParallelScale(0.8 * r);
  // Fitted after the camera has been placed; clipping planes from an earlier position could cut
  // the mesh away.
  renderer->ResetCameraClippingRange();
  const int pixels = static_cast<int>(size);
  window->SetSize(pixels, pixels);
  window->Render();
}

cv::Mat RenderWindowToMat(vtkSmartPointer<vtkRenderWindow> window) {
  auto capture = vtkSmartPointer<vtkWindowToImageFilter>::New();
  capture->SetInput(window);
  // Captures at twice the window's width and height; EncodeDetectionImage scales the picture down
  // again.
  capture->SetScale(2);
  capture->SetInputBufferTypeToRGB();
  capture->ReadFrontBufferOff();
  capture->Update();
  vtkImageData* image = capture->GetOutput();
  int dims[3];
  image->GetDimensions(dims);
  int channels = image->GetNumberOfScalarComponents();
  if (channels != 1 && channels != 3 && channels != 4) {
    std::cerr << "Check number of vtk image channels!" << std::endl;
    channels = 1;
  }
  const int type = channels == 1 ? CV_8UC1 : channels == 3 ? CV_8UC3 : CV_8UC4;
  // The capture's rows in their stored order: bottom row first.
  const cv::Mat view(dims[1], dims[0], type, image->GetScalarPointer());
  // The view borrows the filter's memory, which goes when capture does, so the caller needs a copy
  // of its own.
  return view.clone();
}

QByteArray EncodeDetectionImage(const cv::Mat& capture) {
  cv::Mat scaled;
  // Back to the window's size as the callers set it, so a pixel of the sent picture stands for a
  // pixel of the window.
  cv::resize(capture, scaled, cv::Size(kDetectionImageSize, kDetectionImageSize), 0, 0, cv::INTER_LINEAR);
  // The bytes read as blue, green, red (and alpha), as OpenCV's encoder read
  // them, at its quality, so the service gets the picture it always got.
  const int channels = scaled.channels();
  const QImage::Format format = channels == 1   ? QImage::Format_Grayscale8
                                : channels == 3 ? QImage::Format_BGR888
                                : channels == 4 ? QImage::Format_ARGB32
                                                : QImage::Format_Invalid;
  if (format == QImage::Format_Invalid || scaled.depth() != CV_8U) return QByteArray();
  // The image borrows the pixels of scaled, which must live until the write is done. The row
  // length is passed because QImage otherwise expects rows padded to 4 bytes.
  const QImage image(scaled.data, scaled.cols, scaled.rows, static_cast<int>(scaled.step), format);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(95);
  if (!writer.write(image)) return QByteArray();
  return jpeg;
}

DetectionReply PostDetectionImage(const QString& detectUrl, const QByteArray& jpeg, ArchType arch, int timeoutMs) {
  const QUrl url(detectUrl, QUrl::StrictMode);
  // Checked again because the address arrives as a plain string and need not come from
  // BuildToothDetectUrl.
  CheckTransport(url);
  QNetworkAccessManager manager;
  auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QVariant("form-data; name=\"image\"; filename=\"image\""));
  part.setBody(jpeg);
  multi->append(part);
  QNetworkReply* reply = manager.post(MakeRequest(url), multi);
  // The request reads the parts while it is being sent, so they must live as long as the reply; as
  // its child they are deleted with it.
  multi->setParent(reply);
  const QByteArray body = FinishReply(reply, timeoutMs);
  reply->deleteLater();
  return ParseDetectionReply(body, arch);
}

// Adds to detections without clearing it, and skips a mask that has no centroid or whose centroid
// hits no cell. The renderer must be the one that drew this same mesh, since the picked cell
// number is used to index it.
void PickDetections(const DetectionReply& reply, vtkRenderer* renderer, vtkPolyData* mesh,
                    std::vector<ToothDetection>& detections) {
  vtkSmartPointer<vtkCellLocator> locator;
  for (const DetectedMask& detection : reply.detections) {
    double display[2];
    if (!MaskCentroid(detection.mask, kDetectionImageSize, kDetectionImageSize, display[0], display[1])) continue;
    // Built for the first usable mask and shared by the rest, so a reply without one costs no
    // build.
    if (!locator) {
      locator = vtkSmartPointer<vtkCellLocator>::New();
      locator->SetDataSet(mesh);
      locator->BuildLocator();
    }
    // The centroid goes in as window coordinates without scaling. VTK counts these from the
    // bottom, and the picture's first row is the window's bottom row.
    const vtkIdType cell = PickDisplayPoint(renderer, display, locator);
    if (cell < 0 || cell >= mesh->GetNumberOfCells()) continue;
    auto points = vtkSmartPointer<vtkIdList>::New();
    mesh->GetCellPoints(cell, points);
    if (points->GetNumberOfIds() == 0) continue;
    CVector3d sum(0, 0, 0);
    for (vtkIdType i = 0; i < points->GetNumberOfIds(); ++i) {
      const double* p = mesh->GetPoint(points->GetId(i));
      sum = sum + CVector3d(p[0], p[1], p[2]);
    }
    // The seed is the mean of the cell's corners, not the exact hit: corners (0,0,0), (3,0,0) and
    // (0,3,0) give (1,1,0).
    detections.push_back({detection.name, sum * (1.0 / points->GetNumberOfIds())});
  }
}

// Runs the whole sequence on the calling thread, rendering included. False means the service
// reported no success; transport failures are thrown, and true may come with nothing added.
bool RequestToothDetection(const QString& detectUrl, vtkSmartPointer<vtkPolyData> mesh,
                           std::vector<ToothDetection>& detections, const double direction[3], ArchType arch) {
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkRenderWindow> window;
  RenderArchImage(mesh, direction, renderer, window, kDetectionImageSize);
  const QByteArray jpeg = EncodeDetectionImage(RenderWindowToMat(window));
  const DetectionReply reply = PostDetectionImage(detectUrl, jpeg, arch, ToothDetectTimeoutMs());
  if (!reply.success) return false;
  PickDetections(reply, renderer, mesh, detections);
  return true;
}

vtkIdType PickDisplayPoint(vtkRenderer* renderer, const double display[2], vtkAbstractCellLocator* locator) {
  auto picker = vtkSmartPointer<vtkCellPicker>::New();
  picker->SetTolerance(0.05);
  if (locator) picker->AddLocator(locator);
  // A miss gives -1, which PickDetections filters out before it touches the mesh.
  if (!picker->Pick(display[0], display[1], 0, renderer)) return -1;
  return picker->GetCellId();
}
