#pragma once
// Helpers shared by the calibration tests: a temporary calibration folder, a
// recording error sink, and builders of calibration file texts.
#include "calibration/KonsFak.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class KonsFakOrdner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        meldungen.clear();
        setKonsFakErrorSink([this](const QString &text, const QString &titel) {
            meldungen.emplace_back(text, titel);
        });
        KonsFak_Clear();
    }
    void TearDown() override { setKonsFakErrorSink(nullptr); }

    QString ordner() const { return tmp.path(); }
    QString pfad(const QString &name) const { return QDir(tmp.path()).filePath(name); }

    void schreibe(const QString &name, const QByteArray &inhalt) const {
        // A new file rather than a truncated one: truncating a file with data
        // makes some file systems flush it on close, which is slow.
        QFile::remove(pfad(name));
        QFile f(pfad(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(inhalt), inhalt.size());
    }

    QByteArray lies(const QString &name) const {
        QFile f(pfad(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    QStringList dateien() const {
        return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir tmp;
    std::vector<std::pair<QString, QString>> meldungen;
};

// The 39 lines of a calibration file for `serialText`: row r of column 1 gets
// `wert(r)`; line 33 is `zeile33` when given, else the factor alone.
template <typename WertFn>
QStringList konsFakZeilen(const QString &serialText, WertFn wert,
                          const QString &zeile33 = QString()) {
    QStringList z;
    z << QStringLiteral("V1.2") << serialText;
    const char *ueberschriften[] = {"Kanal 1", "Kanal 2", "AC 1", "AC 2"};
    int row = 1;
    for (const char *u : ueberschriften) {
        z << QString::fromLatin1(u);
        for (int i = 0; i < 6; ++i)
            z << QString::number(wert(row++));
    }
    z << QStringLiteral("Mikrovolt") << QString::number(wert(25))
      << (zeile33.isNull() ? QString::number(wert(26)) : zeile33);
    z << QStringLiteral("Batterie") << QString::number(wert(27)) << QString::number(wert(28));
    z << QStringLiteral("Temperatur") << QString::number(wert(29)) << QString::number(wert(30));
    return z;
}

inline QByteArray crlf(const QStringList &zeilen, int anzahl = -1) {
    QByteArray b;
    const int n = anzahl < 0 ? zeilen.size() : anzahl;
    for (int i = 0; i < n && i < zeilen.size(); ++i)
        b += zeilen[i].toLatin1() + "\r\n";
    return b;
}

// Distinct, recognisable, non-zero constants: row r holds 1001 * r, every
// third row negative.
inline qint32 musterWert(int row) {
    const qint32 v = 1001 * row;
    return row % 3 == 1 ? -v : v;
}

inline bool tabelleLeer() {
    for (int z = 1; z <= KonsFakZeilen; ++z)
        for (int s = 1; s <= KonsFakSpalten; ++s)
            if (KonsFakDaten.KonsFak_Tab(z, s) != KonsFakLeer)
                return false;
    return true;
}
