/*
 * Proposes named 3-D seed points for the teeth of one jaw by sending a rendered picture of it to a
 * detection service. Render leaves the JPEG for Detect and the renderer for Finish, and Detect
 * leaves the reply or m_failed for Finish. The members have no lock, so the three stages must run
 * in that order without overlapping.
 */
#include "wizard/SeedProposal.h"

#include <stdexcept>

Q_LOGGING_CATEGORY(lcSeedProposal, "molvra.wizard.seeds")

JawSeedProposal::JawSeedProposal(ArchType arch, vtkSmartPointer<vtkPolyData> mesh, QUrl service, int timeoutMs)
    : m_arch(arch), m_mesh(std::move(mesh)), m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

void JawSeedProposal::Render() {
  if (!HasMesh()) return;
  const CVector3d direction = DetectionViewDirection(m_arch);
  // The renderer and window are kept as members because Finish picks through the same camera that
  // took the picture.
  RenderArchImage(m_mesh, direction.Data(), m_renderer, m_window, kDetectionImageSize);
  m_jpeg = EncodeDetectionImage(RenderWindowToMat(m_window));
}

void JawSeedProposal::Detect() {
  qCInfo(lcSeedProposal, "[TrimModelStateView::AbstractPredictionSeedPoint] start ! archtype%d", m_arch);
  try {
    const QString url = BuildToothDetectUrl(m_service, m_timeoutMs);
    if (!HasMesh()) return;  // no such jaw in the case
    m_reply = PostDetectionImage(url, m_jpeg, m_arch, m_timeoutMs);
  } catch (const std::exception& e) {
    // An exception leaving a std::thread would end the process, so the failure is stored here for
    // Finish to read.
    m_failed = true;
    m_reply = DetectionReply();
    qCWarning(lcSeedProposal, "[TrimModelStateView::AbstractPredictionSeedPoint] Throw an exception ! archtype%d",
              m_arch);
    qCDebug(lcSeedProposal) << "tooth detection:" << e.what();
  } catch (...) {
    m_failed = true;
    m_reply = DetectionReply();
    qCWarning(lcSeedProposal, "[TrimModelStateView::AbstractPredictionSeedPoint] Throw an exception ! archtype%d",
              m_arch);
  }
}

void JawSeedProposal::Finish(std::map<std::string, CVector3d>& seeds, bool& flag) {
  // A failed jaw leaves seeds as they were. A successful reply in which no tooth could be picked
  // still gives true.
  flag = false;
  if (m_failed || !HasMesh()) return;
  if (!m_reply.success) {
    qCWarning(lcSeedProposal, "[TrimModelStateView::AbstractPredictionSeedPoint] flag = false ! archtype%d", m_arch);
    return;
  }
  std::vector<ToothDetection> detections;
  PickDetections(m_reply, m_renderer, m_mesh, detections);
  QString names;
  for (const ToothDetection& detection : detections) {
    seeds[detection.name] = detection.point;  // a later one of the same name wins
    names += QString::fromStdString(detection.name) + ",";
  }
  qInfo().noquote() << "[TrimModelStateView::AbstractPredictionSeedPoint] AI tooth Id:" + names;
  flag = true;
}
