#pragma once
// Pictures of what a GUI test shows, for a person to look at: PNGs in the
// build tree's test-artifacts/ folder.
#include <QString>

class QImage;
class QWidget;

namespace testsupport {

// The folder the pictures go to (created on first use).
QString artifactDir();
// Grabs `w` (laid out and painted as it would be shown) into
// <artifactDir>/<name>.png. Returns the file's path, or an empty text when
// it could not be written.
QString saveWidgetPng(QWidget *w, const QString &name);
// Writes `image` to <artifactDir>/<name>.png; the path, or empty on failure.
QString saveImagePng(const QImage &image, const QString &name);

}  // namespace testsupport
