#pragma once
// The update without its windows: copies what the update folder holds into
// the folders that Corvane and Sentune record in the per-user settings store,
// and keeps what the progress window shows (label, check boxes, result code,
// the list of files) in one state.
//
// The programs are the binaries "corvane" and "sentune"; calibration files
// ("vlkf*.txt"), history texts, the first firmware file ("vl*.obj") and the
// two handheld-connection libraries keep their names. Names in the update
// folder are matched without regard to letter case; a target that already
// exists in another letter case is replaced under its own name.
#include <QList>
#include <QString>
#include <QStringList>

namespace updater {

class FileOps;

// The steps that copy, numbered as the update runs them.
enum class UpdateStep : int {
    SentuneKalibrierung = 8,
    CorvaneKalibrierung = 9,
    SentuneProgramm = 10,
    CorvaneProgramm = 11,
    Firmware = 12,
    Bibliotheken = 13,
};

// Bits of the result code; a step that succeeds clears its bit.
enum ResultBit : int {
    kBitSentuneKalibrierung = 1,
    kBitCorvaneKalibrierung = 2,
    kBitSentuneProgramm = 4,
    kBitCorvaneProgramm = 8,
    kAllBits = 15,
};

// What became of one file, or of a step that did not run.
struct FileReport {
    enum Outcome {
        Replaced,  // copied over (or to) the target
        SameFile,  // the source is the target itself
        Skipped,   // not copied, for `reason`
        Failed,    // the copy failed for `reason`; the target is unchanged
    };
    UpdateStep step = UpdateStep::SentuneKalibrierung;
    QString name;    // the file (or pattern) in the update folder
    QString target;  // the target path, "" when there is none
    Outcome outcome = Skipped;
    QString reason;
    // One line of the result list.
    QString text() const;
};

struct CheckBoxState {
    bool enabled = false;
    bool ticked = false;
};

// Everything the progress window shows, and the folders the update uses.
struct UpdateState {
    // Store values after the defaults of steps 2 and 4; the update folder.
    QString sPathCVKF, sPathCV, sPathParaKF, sPathPara, sPathApp;
    QString lblPrompt;
    CheckBoxState chkPara, chkParaKF, chkCV, chkCVKF;
    bool fraParaEnabled = false;
    QString btnCancel = QStringLiteral("Abbrechen");
    int resultCode = kAllBits;
    QList<FileReport> files;
    bool finished = false;   // the result line is shown
    bool cancelled = false;  // stopped by the user before the end

    void reset() { *this = UpdateState(); }
    // Whether a line of the list says "fehlgeschlagen".
    bool copyFailed() const;
    // The result list, one line per file, and the result line.
    QStringList reportLines() const;
};

// The window side: shows the state and lets window events run, in which the
// user may cancel.
class UpdateListener {
public:
    virtual ~UpdateListener() = default;
    virtual void stateChanged(const UpdateState &) {}
    virtual void letEventsRun() {}
};

// The result line for the result code. A copy that failed without a bit of
// its own (the firmware file, a history text, a library) makes a complete
// update a partial one: `copyFailed`.
QString resultLine(int resultCode, bool copyFailed = false);

// The message "still running" for `program` ("Sentune", "Corvane"); when
// its lock names another machine (`otherHost`), which one and how to free
// the lock `lockFile` when that machine is gone.
QString programRunningMessage(const QString &program, const QString &otherHost = {},
                              const QString &lockFile = {});
// Title of the updater's messages.
extern const char *const kUpdateTitle;  // "Corvane-Update"

class UpdateEngine {
public:
    // `appFolder` is the update folder (the updater's own folder).
    UpdateEngine(const QString &appFolder, FileOps &ops, UpdateListener *listener = nullptr);

    // Runs the update from the start; the store is only read.
    void run();
    // The update stops before its next file and runs no later step.
    void cancel() { m_cancelRequested = true; }
    const UpdateState &state() const { return m_state; }

private:
    struct Folder;
    struct Plan;
    struct TickedStep;
    Plan prepare();
    QList<TickedStep> tickedSteps(Plan &p);
    bool runTicked(const TickedStep &t);
    bool copyExtras(UpdateStep step, const QStringList &names);
    void skipExtras(UpdateStep step, const QStringList &names, const QString &program);
    bool copyFirmware(const Plan &p);
    void changed();
    void letEventsRun();
    bool stopHere();
    void readFolders();
    Folder checkFolder(const QString &path) const;
    bool copyCalibration(const QString &folder, UpdateStep step, const QString &label);
    bool copyProgram(UpdateStep step, const QString &binary, const QString &shownName,
                     const QString &folder);
    bool copyOne(UpdateStep step, const QString &sourceName, const QString &folder,
                 const QString &targetName);
    // A history text or library into Corvane's folder; false only when its
    // copy failed (a file not in the update or no folder is skipped).
    bool copyExtra(UpdateStep step, const QString &name, const QString &folder);
    void skip(UpdateStep step, const QString &name, const QString &reason);
    QString sourceFile(const QString &name) const;
    QStringList sourceFiles(const QString &pattern) const;

    QString m_appFolder;
    FileOps &m_ops;
    UpdateListener *m_listener;
    UpdateState m_state;
    bool m_cancelRequested = false;
};

}  // namespace updater
