#pragma once
// The small pictures of the table: sort arrows of the headings and the
// check-box pictures of value lists. Other keys get a neutral mark until
// their pictures are drawn.
#include <QIcon>
#include <QString>

namespace views {

QIcon tablePicture(const QString &key);

}  // namespace views
