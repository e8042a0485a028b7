/*
 * Copies the contents of an update folder into the folders recorded for two programs and lists
 * what became of them. run() resets the state, has prepare() read and check the folders, then
 * works through four steps that own a bit of the result code, then the firmware and two libraries,
 * and ends with the result line. Copies and skips add their reports to m_state in the order of the
 * work. The listener is shown the state after changes, and at chosen points letEventsRun() gives
 * it the chance to call cancel(), which stopHere() turns into an early end.
 */
#include "updater/UpdateEngine.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

#include "platform/ProgramLock.h"
#include "platform/UserSettings.h"
#include "platform/ui/Ui.h"
#include "updater/FileOps.h"
#include "updater/UpdaterLog.h"

Q_LOGGING_CATEGORY(lcUpdater, "corvane.updater")

namespace updater {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to this one.
const char *const kUpdateTitle = "Corvane-Update";

namespace {

// The patterns serve twice: sourceFiles() matches them without regard to letter case, and skip()
// shows them as the name when there is no single file to report.
const QString kCalibrationPattern = QStringLiteral("vlkf*.txt");
const QString kFirmwarePattern = QStringLiteral("vl*.obj");
const QString kNotInUpdate = QStringLiteral("nicht im Update enthalten");

// Every entry of `folder` (files, folders, links, broken links included).
QStringList allEntries(const QString &folder) {
    // Without System, QDir leaves out broken links, and without Hidden the hidden entries.
    // existingName() would then miss such an entry in another letter case, and a second one would
    // be made beside it.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// The name under which `name` already exists in `folder` in any letter case
// (an exact match first), else `name` itself.
QString existingName(const QString &folder, const QString &name) {
    // With "VLKF01.TXT" in the folder, asking for "vlkf01.txt" gives "VLKF01.TXT", so the copy
    // replaces that file. If both spellings exist, the exact one wins, whatever the order of the
    // entries.
    const QStringList entries = allEntries(folder);
    if (entries.contains(name))
        return name;
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return name;
}

// Compares the real paths, so a link or a path with ".." counts as the folder it leads to.
// canonicalFilePath() is empty for a path that does not exist; without the check for that, two
// missing folders would be equal.
bool sameFolder(const QString &a, const QString &b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// Reports made by skip() have no target and show the name instead, as in "übersprungen: vl*.obj –
// nicht im Update enthalten".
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

// Also counts failures where no copy was tried, such as a program still running or an Upload
// folder that was refused. Skipped files do not count, and an empty list gives false.
bool UpdateState::copyFailed() const {
    return std::any_of(files.begin(), files.end(),
                       [](const FileReport &f) { return f.outcome == FileReport::Failed; });
}

QStringList UpdateState::reportLines() const {
    QStringList lines;
    for (const FileReport &f : files)
        lines << f.text();
    // While the update is still running neither flag is set, so the list then ends with the latest
    // file.
    if (finished)
        lines << resultLine(resultCode, copyFailed());
    else if (cancelled)
        lines << QStringLiteral("Update abgebrochen.");
    return lines;
}

// The order of the tests matters. Code 0 with a failed firmware copy passes the first test by and
// ends as partial; so does 11, which is 15 - 4 when only Sentune's program step succeeded.
QString resultLine(int resultCode, bool copyFailed) {
    if (resultCode == 0 && !copyFailed)
        return QStringLiteral("Update vollständig durchgeführt !");
    if (resultCode == kAllBits)
        return QStringLiteral("Update nicht durchführbar !");
    return QStringLiteral("Update nur teilweise durchgeführt !");
}

QString programRunningMessage(const QString &program, const QString &otherHost,
                              const QString &lockFile) {
    QString text =
        QStringLiteral("Das Programm ") + program + QStringLiteral(" ist\rnoch aktiv!\r\r");
    if (!otherHost.isEmpty())
        text += platform::ProgramLock::otherHostText(program, otherHost, lockFile) +
                QStringLiteral("\r\r");
    return text + QStringLiteral("Beenden Sie ") + program +
           QStringLiteral(" vor\rDurchführung dieses Updates.");
}

// A recorded folder and whether files may go into it.
struct UpdateEngine::Folder {
    bool usable = false;
    QString reason;  // why not
};

// `ops` and `listener` are borrowed, not owned, and must live as long as the engine uses them. The
// listener may be null; the update then runs without display and without a chance to cancel from
// its events.
UpdateEngine::UpdateEngine(const QString &appFolder, FileOps &ops, UpdateListener *listener)
    : m_appFolder(appFolder), m_ops(ops), m_listener(listener) {}

// Hands over the live state by reference; a listener that wants to keep it beyond the call has to
// copy it.
void UpdateEngine::changed() {
    if (m_listener)
        m_listener->stateChanged(m_state);
}

void UpdateEngine::letEventsRun() {
    if (m_listener)
        m_listener->letEventsRun();
}

// The one place where a request to cancel becomes the cancelled state. The first call after the
// request logs and tells the listener, later ones just return true, so callers can ask before each
// file and again while unwinding.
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

// Reads the four recorded folders and fills the gaps. The order counts: Sentune's folder takes
// Corvane's as default before the calibration folders are derived from both. With only Corvane's
// folder "/opt/cv" recorded, sPathPara becomes "/opt/cv" and both calibration paths become
// "/opt/cv/Konsfak", which tickedSteps() then treats as one folder.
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

    // Only a known parent folder gets the suffix. Otherwise an empty path would turn into
    // "/Konsfak" at the root of the file system instead of being reported as not recorded.
    if (!s.sPathPara.isEmpty() && s.sPathParaKF.isEmpty())
        s.sPathParaKF = s.sPathPara + QStringLiteral("/Konsfak");
    if (!s.sPathCV.isEmpty() && s.sPathCVKF.isEmpty())
        s.sPathCVKF = s.sPathCV + QStringLiteral("/Konsfak");
}

// Gives the first reason that applies. The empty path is tested first because Qt counts it as
// relative too; a relative path is refused since it would depend on the current directory of the
// process.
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

// Returns the spelling found on disk, which is needed to open the file where letter case matters.
// An empty result means that the update does not hold the file; folders of that name are not
// considered.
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

// Sorting by name without regard to case makes the order repeatable, which copyFirmware() needs
// for its choice of the first file: "VL10.obj" comes before "vl2.obj", as characters are compared
// and not numbers.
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

// Adds exactly one report per call, whatever the outcome, and shows a failure only there and in
// the log. `sourceName` must be a name that sourceFile() or sourceFiles() found. Source and target
// being one file counts as success.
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

// A failed file does not stop the loop; the rest is still copied and the step as a whole returns
// false. Cancelling also returns false, and runTicked() tells the two apart by asking stopHere()
// again.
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
        // Events run after every tenth file only: with 25 files, after the 10th and the 20th. A
        // click on cancel takes effect at the next file after that.
        if (n % 10 == 0)
            letEventsRun();
    }
    return ok;
}

bool UpdateEngine::copyProgram(UpdateStep step, const QString &binary, const QString &shownName,
                               const QString &folder) {
    if (stopHere())
        return false;
    QString otherHost;
    // Asked right before the copy and not in prepare(), because the user may have started or ended
    // the program since. A running program is reported as failed, so the step keeps its bit, and
    // the message box holds up the update until it is answered.
    if (m_ops.programRunning(folder, binary, &otherHost)) {
        FileReport r;
        r.step = step;
        r.name = binary;
        r.target = QDir(folder).filePath(binary);
        r.outcome = FileReport::Failed;
        r.reason =
            otherHost.isEmpty()
                ? QStringLiteral("%1 läuft noch").arg(shownName)
                : QStringLiteral("%1 läuft noch auf dem Rechner „%2“").arg(shownName, otherHost);
        m_state.files << r;
        qCWarning(lcUpdater).noquote() << r.text();
        platform::ui().msgBox(
            programRunningMessage(shownName, otherHost,
                                  platform::ProgramLock::lockFileName(folder, binary)),
            platform::MB_OK, QString::fromLatin1(kUpdateTitle));
        return false;
    }
    return copyOne(step, sourceFile(binary), folder, binary);
}

// A missing file or an unusable folder is reported as skipped and returns true, so a history text
// that is not there does not keep its program's step from succeeding.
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

// What run() knows once the folders are read: which folders may be written
// and which kinds of file the update holds.
struct UpdateEngine::Plan {
    Folder paraKF, cvKF, para, cv;
    bool hasSentune = false;
    bool hasCorvane = false;
    bool hasCalibration = false;
    // Sentune's calibration files were all copied (Corvane's step reuses it
    // when both use one folder).
    bool sentuneKFOk = false;
};

// One of the four steps that tick a check box and clear a bit of the result
// code: its box, the label shown before it starts, the copy itself (false
// when a file failed) and what is reported when it cannot run.
struct UpdateEngine::TickedStep {
    CheckBoxState UpdateState::*box;
    int bit;
    QString prompt;
    std::function<bool()> copy;
    std::function<void()> reportSkipped;
};

UpdateEngine::Plan UpdateEngine::prepare() {
    UpdateState &s = m_state;
    // 1 to 4: the folders.
    s.resultCode = kAllBits;
    s.lblPrompt = QStringLiteral("Bereite Update vor ...");
    changed();
    readFolders();

    // 5 and 6: what can run.
    Plan p;
    p.paraKF = checkFolder(s.sPathParaKF);
    p.cvKF = checkFolder(s.sPathCVKF);
    p.para = checkFolder(s.sPathPara);
    p.cv = checkFolder(s.sPathCV);
    p.hasSentune = !sourceFile(QStringLiteral("sentune")).isEmpty();
    p.hasCorvane = !sourceFile(QStringLiteral("corvane")).isEmpty();
    p.hasCalibration = !sourceFiles(kCalibrationPattern).isEmpty();
    // A step needs both a usable target folder and something to copy. runTicked() goes by these
    // flags alone, so they must be final before the first step starts.
    s.chkParaKF.enabled = p.paraKF.usable && p.hasCalibration;
    s.chkCVKF.enabled = p.cvKF.usable && p.hasCalibration;
    s.chkPara.enabled = p.para.usable && p.hasSentune;
    s.chkCV.enabled = p.cv.usable && p.hasCorvane;
    s.fraParaEnabled = p.paraKF.usable;

    // 7
    changed();
    letEventsRun();
    s.lblPrompt = QStringLiteral("Führe Update durch ... ");
    changed();
    letEventsRun();
    return p;
}

// Returns false only when the user cancelled, which ends the run. A step that failed or was
// skipped returns true, so that the next ones still get their turn.
bool UpdateEngine::runTicked(const TickedStep &t) {
    UpdateState &s = m_state;
    CheckBoxState &box = s.*(t.box);
    if (!box.enabled) {
        t.reportSkipped();
        return true;
    }
    s.lblPrompt = t.prompt;
    changed();
    letEventsRun();
    if (stopHere())
        return false;
    const bool ok = t.copy();
    // Events may have run during the copy. If the user cancels after the 10th of exactly 10
    // calibration files, the copy reports success, yet the bit stays set and the box unticked.
    if (stopHere())
        return false;
    if (ok) {
        // Subtracting equals clearing the bit here, because the code starts at 15 and each bit
        // belongs to one step that runs once.
        s.resultCode -= t.bit;
        box.ticked = true;
        changed();
    }
    return true;
}

// Copies the history texts `names` into Corvane's folder; false when one
// failed or the user cancelled.
bool UpdateEngine::copyExtras(UpdateStep step, const QStringList &names) {
    bool ok = true;
    for (const QString &h : names) {
        if (stopHere())
            return false;
        if (!copyExtra(step, h, m_state.sPathCV))
            ok = false;
    }
    return ok;
}

// The history texts that go with a program that is not updated are named
// in the list as skipped.
void UpdateEngine::skipExtras(UpdateStep step, const QStringList &names, const QString &program) {
    // Only texts that the update holds are listed; one that is missing anyway gets no line.
    for (const QString &h : names) {
        if (!sourceFile(h).isEmpty())
            skip(step, h, program + QStringLiteral(" wird nicht aktualisiert"));
    }
}

// Steps 8 to 11: calibration files of both programs, then the programs with
// their history texts.
QList<UpdateEngine::TickedStep> UpdateEngine::tickedSteps(Plan &p) {
    UpdateState &s = m_state;
    const QStringList sentuneHistory{QStringLiteral("Historie_Sentune.txt")};
    const QStringList corvaneHistories{QStringLiteral("Historie_Corvane.txt"),
                                       QStringLiteral("Historie_Vantrel.txt")};
    QList<TickedStep> steps;
    steps << TickedStep{
        &UpdateState::chkParaKF, kBitSentuneKalibrierung,
        QStringLiteral("Sentune Kalbrierdateien : 0"),
        [this, &p, &s] {
            p.sentuneKFOk = copyCalibration(s.sPathParaKF, UpdateStep::SentuneKalibrierung,
                                            QStringLiteral("Sentune Kalibrierdateien : "));
            return p.sentuneKFOk;
        },
        [this, &p] {
            skip(UpdateStep::SentuneKalibrierung, kCalibrationPattern,
                 p.hasCalibration ? QStringLiteral("Sentune-Kalibrierordner: ") + p.paraKF.reason
                                  : kNotInUpdate);
        }};
    // One folder for both gets the files once.
    steps << TickedStep{&UpdateState::chkCVKF, kBitCorvaneKalibrierung,
                        QStringLiteral("Corvane Kalibrierdateien : 0"),
                        [this, &p, &s] {
                            // Takes over the result of step 8 instead of copying again, so step 9
                            // must come after it. One failed file then leaves both bits set, 1 + 2
                            // = 3. If step 8 was not enabled, this step copies for itself.
                            if (s.chkParaKF.enabled && sameFolder(s.sPathCVKF, s.sPathParaKF))
                                return p.sentuneKFOk;
                            return copyCalibration(s.sPathCVKF, UpdateStep::CorvaneKalibrierung,
                                                   QStringLiteral("Corvane Kalibrierdateien : "));
                        },
                        [this, &p] {
                            // When the update holds no calibration files, step 8 has already
                            // reported that, so a second line is left out here.
                            if (p.hasCalibration)
                                skip(UpdateStep::CorvaneKalibrierung, kCalibrationPattern,
                                     QStringLiteral("Corvane-Kalibrierordner: ") + p.cvKF.reason);
                        }};
    // Sentune, its history into Corvane's folder.
    steps << TickedStep{
        &UpdateState::chkPara, kBitSentuneProgramm, QStringLiteral("Sentune updaten ..."),
        [this, &s, sentuneHistory] {
            // The result is kept and combined only after copyExtras() has run. With `ok` on the
            // left of the &&, a failed program would keep its history text from being copied. The
            // step succeeds only if both did.
            const bool ok = copyProgram(UpdateStep::SentuneProgramm, QStringLiteral("sentune"),
                                        QStringLiteral("Sentune"), s.sPathPara);
            return copyExtras(UpdateStep::SentuneProgramm, sentuneHistory) && ok;
        },
        [this, &p, sentuneHistory] {
            skip(UpdateStep::SentuneProgramm, QStringLiteral("sentune"),
                 p.hasSentune ? QStringLiteral("Sentune-Ordner: ") + p.para.reason : kNotInUpdate);
            skipExtras(UpdateStep::SentuneProgramm, sentuneHistory, QStringLiteral("Sentune"));
        }};
    // Corvane and its histories.
    steps << TickedStep{
        &UpdateState::chkCV, kBitCorvaneProgramm, QStringLiteral("Corvane updaten ..."),
        [this, &s, corvaneHistories] {
            const bool ok = copyProgram(UpdateStep::CorvaneProgramm, QStringLiteral("corvane"),
                                        QStringLiteral("Corvane"), s.sPathCV);
            return copyExtras(UpdateStep::CorvaneProgramm, corvaneHistories) && ok;
        },
        [this, &p, corvaneHistories] {
            skip(UpdateStep::CorvaneProgramm, QStringLiteral("corvane"),
                 p.hasCorvane ? QStringLiteral("Corvane-Ordner: ") + p.cv.reason : kNotInUpdate);
            skipExtras(UpdateStep::CorvaneProgramm, corvaneHistories, QStringLiteral("Corvane"));
        }};
    return steps;
}

// Step 12: the first firmware file into Corvane's "Upload"; false when the
// user cancelled.
bool UpdateEngine::copyFirmware(const Plan &p) {
    const QStringList firmware = sourceFiles(kFirmwarePattern);
    if (firmware.isEmpty()) {
        skip(UpdateStep::Firmware, kFirmwarePattern, kNotInUpdate);
        return true;
    }
    if (!p.cv.usable) {
        skip(UpdateStep::Firmware, firmware.first(),
             QStringLiteral("Corvane-Ordner: ") + p.cv.reason);
        return true;
    }
    if (stopHere())
        return false;
    // Exactly the folder the main program reads its firmware from.
    const QString upload = QDir(m_state.sPathCV).filePath(QStringLiteral("Upload"));
    FileReport refused;
    refused.step = UpdateStep::Firmware;
    refused.name = firmware.first();
    refused.target = QDir(upload).filePath(firmware.first());
    refused.outcome = FileReport::Failed;
    // The link is tested before makeDir(), which is content with a path that already exists as a
    // folder and would let a link to one pass. An empty reason afterwards means that the copy may
    // go ahead.
    if (QFileInfo(upload).isSymLink())
        refused.reason = QStringLiteral("der Ordner Upload ist eine symbolische Verknüpfung");
    else if (!m_ops.makeDir(upload))
        refused.reason = QStringLiteral("der Ordner Upload lässt sich nicht anlegen");
    if (!refused.reason.isEmpty()) {
        m_state.files << refused;
        qCWarning(lcUpdater).noquote() << refused.text();
    } else {
        copyOne(UpdateStep::Firmware, firmware.first(), upload,
                existingName(upload, firmware.first()));
    }
    return true;
}

void UpdateEngine::run() {
    // Every run starts afresh, so the engine can be used again; a cancel() from before this point
    // is forgotten.
    m_state.reset();
    m_cancelRequested = false;
    Plan p = prepare();

    for (const TickedStep &t : tickedSteps(p))
        if (!runTicked(t))
            return;
    if (!copyFirmware(p))
        return;

    // 13: the handheld-connection libraries beside Corvane.
    for (const QString &lib : {QStringLiteral("rapi.dll"), QStringLiteral("ceutil.dll")}) {
        if (stopHere())
            return;
        // The result is not needed here: a failure is in the list and counts through copyFailed(),
        // and a cancelled run is caught by stopHere().
        copyExtra(UpdateStep::Bibliotheken, lib, m_state.sPathCV);
    }

    // 14: the result.
    UpdateState &s = m_state;
    s.btnCancel = QStringLiteral("Beenden");
    s.lblPrompt = resultLine(s.resultCode, s.copyFailed());
    // Set before the last changed(), as the window takes from it that its button now closes
    // instead of cancelling. A cancelled run never gets here.
    s.finished = true;
    qCInfo(lcUpdater).noquote() << s.lblPrompt << "code" << s.resultCode;
    changed();
}

}  // namespace updater
