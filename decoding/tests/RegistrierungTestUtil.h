/*
 * Takes a test from a described recording to the bytes of the files the decoder writes. A
 * recording is turned into file bytes, stored below the temporary folder and decoded from there;
 * the results are then read back from its Logging folder. Expected text is built as Latin-1 with
 * CRLF line ends, and read text is split by the same rule, so tests can compare whole files or
 * single lines.
 */
#pragma once
// Fixture of the recording decoder tests: a temporary program folder with the
// sensor's calibration file, scripted dialogs and main-window services.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <utility>
#include <vector>

#include "calibration/KonsFak.h"
#include "decoding/Registrierung.h"
#include "decoding/tests/RegistrierungGenerator.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempAppDir.h"

class RegistrierungTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.isValid());
        Programm.KundenProfil.clear();
        // The sink captures this, so TearDown has to take it out again; left in place, it would
        // point to a destroyed fixture.
        setKonsFakErrorSink(
            [this](const QString &text, const QString &) { konsFakFehler << text; });
        ASSERT_TRUE(
            reggen::schreibeKonsFak(1234, Programm.sKonsfakPfad, reggen::einfacheKonstanten()));
    }
    void TearDown() override {
        setKonsFakErrorSink(nullptr);
        Programm.KundenProfil.clear();
    }

    QString schreibe(const QByteArray &bytes,
                     const QString &name = QStringLiteral("Download/1234-1.txt")) {
        return app.writeFile(name, bytes);
    }

    RegistrierungErgebnis dekodiere(const reggen::Aufzeichnung &a) {
        return Dekodiere_Registrierung(schreibe(reggen::erzeuge(a).bytes()));
    }

    QByteArray logging(const QString &name) const {
        return app.readFile(QStringLiteral("Logging/") + name);
    }

    // Sorted by name, so expected lists must use that order: 1234M0705_1424.log stands before
    // 1234_0705_1424.log.
    QStringList loggingDateien() const {
        return QDir(app.filePath(QStringLiteral("Logging")))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    static QByteArray crlf(const QStringList &zeilen) {
        QByteArray b;
        for (const QString &z : zeilen)
            b += z.toLatin1() + "\r\n";
        return b;
    }

    // The line break that closes a file leaves an empty last element, which is dropped:
    // "a\r\nb\r\n" gives two lines, and empty input gives an empty list.
    static QStringList zeilenVon(const QByteArray &b) {
        QStringList z = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
        if (!z.isEmpty() && z.last().isEmpty())
            z.removeLast();
        return z;
    }

    testsupport::TempAppDir app;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
    QStringList konsFakFehler;
};

// A block with `n` DC1 samples whose fields count up from `erster`.
inline reggen::Block dc1Block(int n, quint16 erster = 1) {
    reggen::Block b;
    b.flags = 1;
    for (int i = 0; i < n; ++i) {
        reggen::Probe p;
        p.dc1 = static_cast<quint16>(erster + i);
        b.proben.push_back(p);
    }
    return b;
}
