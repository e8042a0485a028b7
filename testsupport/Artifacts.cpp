/*
 * Saves widgets and images as PNG files in one folder. Both savers get their path through
 * artifactDir(), so neither needs the folder to exist beforehand.
 */
#include "testsupport/Artifacts.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString artifactDir() {
    const QString dir = QStringLiteral(CORVANE_ARTIFACT_DIR);
    // mkpath also succeeds when the folder is already there, so this may run for every picture.
    QDir().mkpath(dir);
    return dir;
}

QString saveWidgetPng(QWidget *w, const QString &name) {
    if (!w)
        return QString();
    const QString path = QDir(artifactDir()).filePath(name + QStringLiteral(".png"));
    return w->grab().save(path, "PNG") ? path : QString();
}

QString saveImagePng(const QImage &image, const QString &name) {
    const QString path = QDir(artifactDir()).filePath(name + QStringLiteral(".png"));
    return image.save(path, "PNG") ? path : QString();
}

}  // namespace testsupport
