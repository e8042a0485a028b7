#include "updater/UpdateEngine.h"

#include <QDir>
#include <QFileInfo>

#include "platform/UserSettings.h"
#include "platform/ui/Ui.h"
#include "updater/FileOps.h"
#include "updater/UpdaterLog.h"

Q_LOGGING_CATEGORY(lcUpdater, "corvane.updater")

namespace updater {

const char *const kUpdateTitle = "Corvane-Update";

namespace {

const QString kCalibrationPattern = QStringLiteral("vlkf*.txt");
const QString kFirmwarePattern = QStringLiteral("vl*.obj");
const QString kNotInUpdate = QStringLiteral("nicht im Update enthalten");

// Every entry of `folder` (files, folders, links, broken links included).
QStringList allEntries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// The name under which `name` already exists in `folder` in any letter case
// (an exact match first), else `name` itself.
QString existingName(const QString &folder, const QString &name) {
    const QStringList entries = allEntries(folder);
    if (entries.contains(name))
        return name;
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return name;
}

bool sameFolder(const QString &a, const QString &b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString FileReport::text() const {
    const QString where = target.isEmpty() ? name : target;
    switch (outcome) {
    case Replaced: return QStringLiteral("ersetzt: ") + where;
    case SameFile:
        return QStringLiteral("unverändert (Quelle und Ziel sind dieselbe Datei): ") + where;
    case Skipped: return QStringLiteral("übersprungen: ") + where + QStringLiteral(" – ") + reason;
    case Failed: return QStringLiteral("fehlgeschlagen: ") + where + QStringLiteral(" – ") + reason;
    }
    return where;
}

QStringList UpdateState::reportLines() const {
    QStringList lines;
    for (const FileReport &f : files)
        lines << f.text();
    if (finished)
        lines << resultLine(resultCode);
    else if (cancelled)
        lines << QStringLiteral("Update abgebrochen.");
    return lines;
}

QString resultLine(int resultCode) {
    if (resultCode == 0)
        return QStringLiteral("Update vollständig durchgeführt !");
    if (resultCode == kAllBits)
        return QStringLiteral("Update nicht durchführbar !");
    return QStringLiteral("Update nur teilweise durchgeführt !");
}

QString programRunningMessage(const QString &program) {
    return QStringLiteral("Das Programm ") + program +
           QStringLiteral(" ist\rnoch aktiv!\r\rBeenden Sie ") + program +
           QStringLiteral(" vor\rDurchführung dieses Updates.");
}

// A recorded folder and whether files may go into it.
struct UpdateEngine::Folder {
    bool usable = false;
    QString reason;  // why not
};

UpdateEngine::UpdateEngine(const QString &appFolder, FileOps &ops, UpdateListener *listener)
    : m_appFolder(appFolder), m_ops(ops), m_listener(listener) {}

void UpdateEngine::changed() {
    if (m_listener)
        m_listener->stateChanged(m_state);
}

void UpdateEngine::letEventsRun() {
    if (m_listener)
        m_listener->letEventsRun();
}

bool UpdateEngine::stopHere() {
    if (!m_cancelRequested)
        return false;
    if (!m_state.cancelled) {
        m_state.cancelled = true;
        qCInfo(lcUpdater) << "update cancelled by the user";
        changed();
    }
    return true;
}

void UpdateEngine::readFolders() {
    const QString folders = QStringLiteral("Folders");
    const QString corvane = QStringLiteral("Corvane");
    const QString sentune = QStringLiteral("Sentune");
    const QString konsfak = QStringLiteral("Konsfak");
    UpdateState &s = m_state;
    s.sPathCVKF = platform::GetSettingAnyCase(corvane, folders, konsfak);
    s.sPathCV = platform::GetSettingAnyCase(corvane, folders, corvane);
    s.sPathParaKF = platform::GetSettingAnyCase(sentune, folders, konsfak);
    s.sPathPara = platform::GetSettingAnyCase(sentune, folders, sentune);
    if (s.sPathPara.isEmpty())
        s.sPathPara = s.sPathCV;

    s.sPathApp = QDir::cleanPath(m_appFolder);

    if (!s.sPathPara.isEmpty() && s.sPathParaKF.isEmpty())
        s.sPathParaKF = s.sPathPara + QStringLiteral("/Konsfak");
    if (!s.sPathCV.isEmpty() && s.sPathCVKF.isEmpty())
        s.sPathCVKF = s.sPathCV + QStringLiteral("/Konsfak");
}

UpdateEngine::Folder UpdateEngine::checkFolder(const QString &path) const {
    Folder f;
    if (path.isEmpty())
        f.reason = QStringLiteral("kein Ordner eingetragen");
    else if (QDir::isRelativePath(path))
        f.reason =
            QStringLiteral("der eingetragene Ordner \"%1\" ist kein vollständiger Pfad").arg(path);
    else if (!QFileInfo(path).isDir())
        f.reason = QStringLiteral("der eingetragene Ordner \"%1\" fehlt").arg(path);
    else
        f.usable = true;
    return f;
}

QString UpdateEngine::sourceFile(const QString &name) const {
    const QStringList files = QDir(m_appFolder).entryList(QDir::Files | QDir::Hidden);
    if (files.contains(name))
        return name;
    for (const QString &f : files) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return QString();
}

QStringList UpdateEngine::sourceFiles(const QString &pattern) const {
    QDir dir(m_appFolder);
    return dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden,
                         QDir::Name | QDir::IgnoreCase);
}

void UpdateEngine::skip(UpdateStep step, const QString &name, const QString &reason) {
    FileReport r;
    r.step = step;
    r.name = name;
    r.outcome = FileReport::Skipped;
    r.reason = reason;
    m_state.files << r;
    qCInfo(lcUpdater).noquote() << r.text();
}

bool UpdateEngine::copyOne(UpdateStep step, const QString &sourceName, const QString &folder,
                           const QString &targetName) {
    FileReport r;
    r.step = step;
    r.name = sourceName;
    r.target = QDir(folder).filePath(targetName);
    const CopyResult c = m_ops.copy(QDir(m_appFolder).filePath(sourceName), r.target);
    switch (c.kind) {
    case CopyResult::Copied: r.outcome = FileReport::Replaced; break;
    case CopyResult::SameFile: r.outcome = FileReport::SameFile; break;
    case CopyResult::Failed:
        r.outcome = FileReport::Failed;
        r.reason = c.error;
        break;
    }
    m_state.files << r;
    if (c.ok())
        qCInfo(lcUpdater).noquote() << r.text();
    else
        qCWarning(lcUpdater).noquote() << r.text();
    return c.ok();
}

bool UpdateEngine::copyCalibration(const QString &folder, UpdateStep step, const QString &label) {
    bool ok = true;
    int n = 0;
    const QStringList names = sourceFiles(kCalibrationPattern);
    for (const QString &name : names) {
        if (stopHere())
            return false;
        ++n;
        if (!copyOne(step, name, folder, existingName(folder, name)))
            ok = false;
        m_state.lblPrompt = label + name;
        changed();
        if (n % 10 == 0)
            letEventsRun();
    }
    return ok;
}

bool UpdateEngine::copyProgram(UpdateStep step, const QString &binary, const QString &shownName,
                               const QString &folder) {
    if (stopHere())
        return false;
    if (m_ops.programRunning(folder, binary)) {
        FileReport r;
        r.step = step;
        r.name = binary;
        r.target = QDir(folder).filePath(binary);
        r.outcome = FileReport::Failed;
        r.reason = QStringLiteral("%1 läuft noch").arg(shownName);
        m_state.files << r;
        qCWarning(lcUpdater).noquote() << r.text();
        platform::ui().msgBox(programRunningMessage(shownName), platform::MB_OK,
                              QString::fromLatin1(kUpdateTitle));
        return false;
    }
    return copyOne(step, sourceFile(binary), folder, binary);
}

bool UpdateEngine::copyExtra(UpdateStep step, const QString &name, const QString &folder) {
    const QString source = sourceFile(name);
    if (source.isEmpty()) {
        skip(step, name, kNotInUpdate);
        return true;
    }
    const Folder f = checkFolder(folder);
    if (!f.usable) {
        skip(step, source, QStringLiteral("Corvane-Ordner: ") + f.reason);
        return true;
    }
    if (stopHere())
        return false;
    return copyOne(step, source, folder, existingName(folder, name));
}

void UpdateEngine::run() {
    m_state.reset();
    m_cancelRequested = false;
    UpdateState &s = m_state;

    // 1 to 4: the folders.
    s.resultCode = kAllBits;
    s.lblPrompt = QStringLiteral("Bereite Update vor ...");
    changed();
    readFolders();

    // 5 and 6: what can run.
    const Folder paraKF = checkFolder(s.sPathParaKF);
    const Folder cvKF = checkFolder(s.sPathCVKF);
    const Folder para = checkFolder(s.sPathPara);
    const Folder cv = checkFolder(s.sPathCV);
    const bool hasSentune = !sourceFile(QStringLiteral("sentune")).isEmpty();
    const bool hasCorvane = !sourceFile(QStringLiteral("corvane")).isEmpty();
    const bool hasCalibration = !sourceFiles(kCalibrationPattern).isEmpty();
    s.chkParaKF.enabled = paraKF.usable && hasCalibration;
    s.chkCVKF.enabled = cvKF.usable && hasCalibration;
    s.chkPara.enabled = para.usable && hasSentune;
    s.chkCV.enabled = cv.usable && hasCorvane;
    s.fraParaEnabled = paraKF.usable;

    // 7
    changed();
    letEventsRun();
    s.lblPrompt = QStringLiteral("Führe Update durch ... ");
    changed();
    letEventsRun();

    // 8: Sentune's calibration files.
    bool sentuneKFOk = false;
    if (s.chkParaKF.enabled) {
        s.lblPrompt = QStringLiteral("Sentune Kalbrierdateien : 0");
        changed();
        letEventsRun();
        sentuneKFOk = copyCalibration(s.sPathParaKF, UpdateStep::SentuneKalibrierung,
                                      QStringLiteral("Sentune Kalibrierdateien : "));
        if (stopHere())
            return;
        if (sentuneKFOk) {
            s.resultCode -= kBitSentuneKalibrierung;
            s.chkParaKF.ticked = true;
            changed();
        }
    } else {
        skip(UpdateStep::SentuneKalibrierung, kCalibrationPattern,
             hasCalibration ? QStringLiteral("Sentune-Kalibrierordner: ") + paraKF.reason
                            : kNotInUpdate);
    }

    // 9: Corvane's; one folder for both gets the files once.
    if (s.chkCVKF.enabled) {
        s.lblPrompt = QStringLiteral("Corvane Kalibrierdateien : 0");
        changed();
        letEventsRun();
        if (stopHere())
            return;
        bool ok;
        if (s.chkParaKF.enabled && sameFolder(s.sPathCVKF, s.sPathParaKF)) {
            ok = sentuneKFOk;
        } else {
            ok = copyCalibration(s.sPathCVKF, UpdateStep::CorvaneKalibrierung,
                                 QStringLiteral("Corvane Kalibrierdateien : "));
            if (stopHere())
                return;
        }
        if (ok) {
            s.resultCode -= kBitCorvaneKalibrierung;
            s.chkCVKF.ticked = true;
            changed();
        }
    } else if (hasCalibration) {
        skip(UpdateStep::CorvaneKalibrierung, kCalibrationPattern,
             QStringLiteral("Corvane-Kalibrierordner: ") + cvKF.reason);
    }

    // 10: Sentune, its history into Corvane's folder.
    const QString sentuneHistory = QStringLiteral("Historie_Sentune.txt");
    if (s.chkPara.enabled) {
        s.lblPrompt = QStringLiteral("Sentune updaten ...");
        changed();
        letEventsRun();
        bool ok = copyProgram(UpdateStep::SentuneProgramm, QStringLiteral("sentune"),
                              QStringLiteral("Sentune"), s.sPathPara);
        if (stopHere())
            return;
        if (!copyExtra(UpdateStep::SentuneProgramm, sentuneHistory, s.sPathCV))
            ok = false;
        if (stopHere())
            return;
        if (ok) {
            s.chkPara.ticked = true;
            s.resultCode -= kBitSentuneProgramm;
            changed();
        }
    } else {
        const QString why =
            hasSentune ? QStringLiteral("Sentune-Ordner: ") + para.reason : kNotInUpdate;
        skip(UpdateStep::SentuneProgramm, QStringLiteral("sentune"), why);
        if (!sourceFile(sentuneHistory).isEmpty())
            skip(UpdateStep::SentuneProgramm, sentuneHistory,
                 QStringLiteral("Sentune wird nicht aktualisiert"));
    }

    // 11: Corvane and its histories.
    const QStringList corvaneHistories{QStringLiteral("Historie_Corvane.txt"),
                                       QStringLiteral("Historie_Vantrel.txt")};
    if (s.chkCV.enabled) {
        s.lblPrompt = QStringLiteral("Corvane updaten ...");
        changed();
        letEventsRun();
        bool ok = copyProgram(UpdateStep::CorvaneProgramm, QStringLiteral("corvane"),
                              QStringLiteral("Corvane"), s.sPathCV);
        for (const QString &h : corvaneHistories) {
            if (stopHere())
                return;
            if (!copyExtra(UpdateStep::CorvaneProgramm, h, s.sPathCV))
                ok = false;
        }
        if (stopHere())
            return;
        if (ok) {
            s.chkCV.ticked = true;
            s.resultCode -= kBitCorvaneProgramm;
            changed();
        }
    } else {
        const QString why =
            hasCorvane ? QStringLiteral("Corvane-Ordner: ") + cv.reason : kNotInUpdate;
        skip(UpdateStep::CorvaneProgramm, QStringLiteral("corvane"), why);
        for (const QString &h : corvaneHistories) {
            if (!sourceFile(h).isEmpty())
                skip(UpdateStep::CorvaneProgramm, h,
                     QStringLiteral("Corvane wird nicht aktualisiert"));
        }
    }

    // 12: the first firmware file into Corvane's "Upload".
    const QStringList firmware = sourceFiles(kFirmwarePattern);
    if (firmware.isEmpty()) {
        skip(UpdateStep::Firmware, kFirmwarePattern, kNotInUpdate);
    } else if (!cv.usable) {
        skip(UpdateStep::Firmware, firmware.first(),
             QStringLiteral("Corvane-Ordner: ") + cv.reason);
    } else {
        if (stopHere())
            return;
        // Exactly the folder the main program reads its firmware from.
        const QString upload = QDir(s.sPathCV).filePath(QStringLiteral("Upload"));
        const QFileInfo uploadInfo(upload);
        FileReport refused;
        refused.step = UpdateStep::Firmware;
        refused.name = firmware.first();
        refused.target = QDir(upload).filePath(firmware.first());
        refused.outcome = FileReport::Failed;
        if (uploadInfo.isSymLink()) {
            refused.reason = QStringLiteral("der Ordner Upload ist eine symbolische Verknüpfung");
        } else if (!m_ops.makeDir(upload)) {
            refused.reason = QStringLiteral("der Ordner Upload lässt sich nicht anlegen");
        }
        if (!refused.reason.isEmpty()) {
            m_state.files << refused;
            qCWarning(lcUpdater).noquote() << refused.text();
        } else {
            copyOne(UpdateStep::Firmware, firmware.first(), upload,
                    existingName(upload, firmware.first()));
        }
    }

    // 13: the handheld-connection libraries beside Corvane.
    for (const QString &lib : {QStringLiteral("rapi.dll"), QStringLiteral("ceutil.dll")}) {
        if (stopHere())
            return;
        copyExtra(UpdateStep::Bibliotheken, lib, s.sPathCV);
    }

    // 14: the result.
    s.btnCancel = QStringLiteral("Beenden");
    s.lblPrompt = resultLine(s.resultCode);
    s.finished = true;
    qCInfo(lcUpdater).noquote() << s.lblPrompt << "code" << s.resultCode;
    changed();
}

}  // namespace updater
