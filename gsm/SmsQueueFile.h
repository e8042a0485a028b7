#pragma once
// One SMS queue and its mirror file (SmsQueue.cpp), and the driver's two
// queues with their flags. Only the queue functions of SmsQueue.h use them.
#include <QString>
#include <QStringList>

#include <functional>

#include "gsm/GsmState.h"
#include "platform/DateiState.h"
#include "platform/Dateischreiber.h"

// The file holds the records in order, one line each; a change appends to it
// (the new records, a take line for each record taken from the front, the
// keys kept since), so a change costs the same however long the queue is.
// Now and then, and whenever a change is not of that kind (a record taken
// from the middle, a kept key let go, a file that is not as this run left
// it), the file is written whole to a temporary file that then replaces it.
//
// Lines of the file: a record ("[\k<key> ]<escaped record>"), a take line
// ("\d": the oldest record has left), a kept key ("\k<key> " with nothing
// after the blank: the key of a record that has left). No record is empty,
// so a kept key is never taken for one. Every line ends with "\r\n"; a last
// line without it was cut short by a write that failed and could not be
// taken back, and is passed over when the file is read (and logged). An
// append puts the kept keys before the take lines, so a cut one never
// takes a record out while losing the key it leaves behind.
class SmsQueue {
public:
    // `path` names the mirror file. With `keepKeys` a record queued with a
    // key leaves its key behind, kept, when it leaves the queue.
    explicit SmsQueue(std::function<QString()> path, bool keepKeys = false);

    int size();
    QString at(int i);
    // The key a record was queued with; empty: the key of its content.
    QString keyAt(int i);
    void append(const QString &record, const QString &key = QString());
    void removeAt(int i);
    // The keys kept of records that have left, oldest first.
    QStringList keptKeys();
    // The key is needed no more: a record queued with it leaves nothing
    // behind when it leaves, a kept key is forgotten (the file is then
    // written whole by the next save). True when a kept key was forgotten.
    bool letKeyGo(const QString &key);
    // Keeps `key` as if a record queued with it had left. True when it was
    // not kept yet.
    bool keepKey(const QString &key);
    // Brings the mirror file up to the queue (an empty queue deletes it).
    bool save();
    // Whether the file holds the queue as it is (no change waits to be
    // written, the last write did not fail), or there is no file to hold it
    // (the program folder is not known yet).
    bool inFile() const;
    // Replaces the records by those of the mirror file.
    void load();

private:
    void ensureLoaded();
    QByteArray line(int i) const;
    QByteArray keptLine(int j) const;
    void forgetFile();
    bool canAppend(const QString &path) const;
    bool removeFile(const QString &path);
    bool writeWhole(const QString &path);
    bool appendChanges(const QString &path);
    void writeFailed(const platform::Schreibfehler &fehler);
    void written(const QString &path);

    std::function<QString()> m_path;
    bool m_keepKeys = false;
    QStringList m_records;
    QStringList m_keys;
    // Per record: its key is kept when it leaves.
    QList<bool> m_keep;
    QStringList m_kept;
    bool m_loaded = false;
    // What this run knows of the file: its state after the last write, how
    // many of the first records and kept keys it holds, the takes not yet in
    // it and the take lines it holds.
    bool m_known = false;
    bool m_rewrite = false;
    QString m_knownPath;
    platform::DateiState m_stand;
    int m_inFile = 0;
    int m_keptInFile = 0;
    int m_pendingTakes = 0;
    int m_takeLines = 0;
    // A change is not in the file yet (made since the last write, or its
    // write failed).
    bool m_differs = false;
    // A record the file holds has left the queue since the last write.
    bool m_takenSinceWrite = false;
    // An append that failed left part of its bytes in the file.
    bool m_fileCut = false;
    // The last write failed (logged once until a write succeeds).
    bool m_failing = false;
};

// The send and receive queues with their flags.
struct GsmQueueState {
    GsmQueueState();

    SmsQueue send;
    SmsQueue rcv;
    // SIM storage slots whose message has been queued and may be deleted.
    bool bSimDelete[SIM_SLOT_COUNT] = {};
    // The send slot whose record is being sent.
    qint16 iCurSendSlot = 0;
};
