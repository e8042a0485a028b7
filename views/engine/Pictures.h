#pragma once
// The small pictures of the table: sort arrows of the headings, the
// check-box and direction pictures of value lists, the point symbols (the
// tree's pictures), the point types, the handheld ("Kartex") and mains
// ("Netz"). A key without a picture of its own gets a neutral dot.
#include <QIcon>
#include <QString>

namespace views {

QIcon tablePicture(const QString &key);

}  // namespace views
