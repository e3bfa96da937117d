#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <opencv2/core.hpp>
#include <vtkAbstractCellLocator.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "wizard/DetectionReply.h"

// The client of the tooth-detection service: one occlusal image of a jaw is
// posted, one mask per tooth comes back, and each mask's centroid is picked
// on the jaw mesh to give one seed per tooth.
//
// Service address: Setting/toothDetectUrl, by default the case server's own
// (Setting/serverAddr, Setting/port); "/toothdetect" is checked with a GET,
// "/toothdetect/detect" takes the POST. Plain HTTP only to a loopback host
// unless Setting/allowPlainHttp; HTTPS is verified. No token or credential is
// sent. Each wait ends after Setting/toothDetectTimeoutMs (30000), which is
// then handled as a network error.

// Viewing direction of a jaw's detection image: the upper jaw from below
// (0, +1, 0), the lower from above (0, -1, 0).
CVector3d DetectionViewDirection(ArchType arch);
// The service base from the settings, and the time limit of each wait.
QUrl ToothDetectServiceUrl();
int ToothDetectTimeoutMs();

// Checks the service with a GET on <base>/toothdetect and returns the
// detection URL <base>/toothdetect/detect. Throws std::runtime_error with the
// network error text (also for a refused transport or an expired wait).
QString BuildToothDetectUrl(const std::string& host, int port);
QString BuildToothDetectUrl(const QUrl& service, int timeoutMs);

// The detection scene of one jaw: black background, the mesh with default
// colour and lighting, parallel camera looking along `direction` with view-up
// +z, a 512 x 512 window of its own (off screen), rendered once.
void RenderArchImage(vtkSmartPointer<vtkPolyData> mesh, const double direction[3],
                     vtkSmartPointer<vtkRenderer>& renderer, vtkSmartPointer<vtkRenderWindow>& window, double size);
// The window's RGB buffer at scale 2 (1024 x 1024), bottom row first, bytes
// in red, green, blue order.
cv::Mat RenderWindowToMat(vtkSmartPointer<vtkRenderWindow> window);
// The capture scaled to 512 x 512 (bilinear) and JPEG-encoded; the encoder
// reads the bytes as blue, green, red, so red and blue trade places.
QByteArray EncodeDetectionImage(const cv::Mat& capture);

// Posts one JPEG as the multipart part "image" and parses the reply. Throws
// std::runtime_error with the network error text.
DetectionReply PostDetectionImage(const QString& detectUrl, const QByteArray& jpeg, ArchType arch, int timeoutMs);
// Renders, posts, parses and picks on the calling thread; appends one
// detection per usable mask (a mask without a set byte, of another size, or
// whose pick hits no cell is dropped). True when the reply reported success.
bool RequestToothDetection(const QString& detectUrl, vtkSmartPointer<vtkPolyData> mesh,
                           std::vector<ToothDetection>& detections, const double direction[3], ArchType arch);
// The picks of a parsed reply in the renderer the image came from.
void PickDetections(const DetectionReply& reply, vtkRenderer* renderer, vtkPolyData* mesh,
                    std::vector<ToothDetection>& detections);

// The cell under a display point of the renderer, -1 when none. A cell
// locator on the rendered mesh makes each pick a tree search.
vtkIdType PickDisplayPoint(vtkRenderer* renderer, const double display[2], vtkAbstractCellLocator* locator = nullptr);
