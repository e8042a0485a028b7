#pragma once
// Whether a file changed since it was read, without reading it: its size,
// modification time and inode. A file written within the last two seconds
// may change again within the same tick of its clock unseen; what was read
// from such a file is not to be kept.
#include <QString>
#include <QtGlobal>

namespace platform {

struct DateiState {
    qint64 groesse = -1;
    qint64 geaendertNs = 0;
    quint64 inode = 0;

    bool operator==(const DateiState &o) const {
        return groesse == o.groesse && geaendertNs == o.geaendertNs && inode == o.inode;
    }
    bool operator!=(const DateiState &o) const { return !(*this == o); }
};

// The state of the file at `pfad`; false (and *stand untouched) when it is
// missing.
bool dateiStand(const QString &pfad, DateiState *stand);

// Whether the file was changed in the last two seconds.
bool kuerzlichGeaendert(const DateiState &stand);

// What was read from a file and kept may be used without looking at the
// file again for the rest of a round: the receive step starts one for every
// message it takes, so a file is looked at once per tick however often the
// message uses it. Before the first round (0) every use looks at the file.
void neueDateiRunde();
quint64 dateiRunde();

}  // namespace platform
