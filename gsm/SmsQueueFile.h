#pragma once
// One SMS queue and its mirror file (SmsQueue.cpp), and the driver's two
// queues with their flags. Only the queue functions of SmsQueue.h use them.
#include <QString>
#include <QStringList>

#include <functional>

#include "gsm/GsmState.h"
#include "platform/DateiState.h"

// The file holds the records in order, one line each; a change appends to it
// (the new records, and a take line for each record taken from the front),
// so a change costs the same however long the queue is. Now and then, and
// whenever a change is not of that kind (a record taken from the middle, a
// file that is not as this run left it), the file is written whole to a
// temporary file that then replaces it.
class SmsQueue {
public:
    // `path` names the mirror file.
    explicit SmsQueue(std::function<QString()> path);

    int size();
    QString at(int i);
    // The key a record was queued with; empty: the key of its content.
    QString keyAt(int i);
    void append(const QString &record, const QString &key = QString());
    void removeAt(int i);
    // Brings the mirror file up to the queue (an empty queue deletes it).
    bool save();
    // Replaces the records by those of the mirror file.
    void load();

private:
    void ensureLoaded();
    QByteArray line(int i) const;
    void forgetFile();
    bool canAppend(const QString &path) const;
    bool removeFile(const QString &path);
    bool writeWhole(const QString &path);
    bool appendChanges(const QString &path);

    std::function<QString()> m_path;
    QStringList m_records;
    QStringList m_keys;
    bool m_loaded = false;
    // What this run knows of the file: its state after the last write, how
    // many of the first records it holds, the takes not yet in it and the
    // take lines it holds.
    bool m_known = false;
    bool m_rewrite = false;
    QString m_knownPath;
    platform::DateiState m_stand;
    int m_inFile = 0;
    int m_pendingTakes = 0;
    int m_takeLines = 0;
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
