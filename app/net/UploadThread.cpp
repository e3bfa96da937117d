#include "net/UploadThread.h"

#include <QDebug>

#include "net/ObjectStoreClient.h"

void UploadThread::onUploadStart(QList<FileStat>& uploadFileList, QString token) {
  if (token.isEmpty()) {
    qDebug() << "token is null";
    return;
  }
  m_failedList.clear();
  for (FileStat& file : uploadFileList) {
    // The object key without its leading "/" is the storage key.
    const QString key = file.fileUrl.mid(1);
    ObjectStoreClient client;
    const ObjectStoreClient::PutResult result = client.Put(token, key, file.filePath);
    if (result.code == 200 && result.key == key) {
      qDebug() << "Upload";
      qDebug().noquote() << QString("key: %1").arg(result.key);
      qDebug() << "success";
      emit triggerOnUpdateRemoteFileInfo(0, file.jsonData);
    } else {
      // 200 with another key: the file is not where the record would point.
      qDebug() << "error:" << result.code;
      qDebug().noquote() << "message:" << (result.code == 200 ? QString("stored under another key") : result.message);
      file.errorCode = result.code;
      m_failedList.append(file);
    }
    emit triggerOnRefreshProgressBar();
  }
  emit triggerOnFinishUpload(m_failedList);
}
