// Creates an empty site database at the starting schema "V1.0".
//   mkstartdb <path>
// An existing file is left as it is. The folder is created when missing.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "sitedb/Schema.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: mkstartdb <path>\n";
        return 2;
    }
    const QString path = args.at(1);
    if (QFileInfo::exists(path)) {
        err << "mkstartdb: " << path << " exists, left unchanged\n";
        return 0;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        err << "mkstartdb: cannot create the folder of " << path << "\n";
        return 1;
    }
    QString error;
    if (!schema::createStartDatabase(path, &error)) {
        err << "mkstartdb: " << error << "\n";
        return 1;
    }
    return 0;
}
