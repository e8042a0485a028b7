// A sensor calls the office modem and delivers a recording: the receive road
// itself writes it into "Download" and hands it to the recording decoder,
// which writes its output files under "Logging".
#include <QDir>

#include "EndToEndSupport.h"
#include "decoding/tests/RegistrierungGenerator.h"
#include "sitedb/Importsperre.h"
#include "testsupport/SimSensor.h"

#include <memory>

using namespace e2e;
using testsupport::SimSensor;

namespace {

// The sensor's memory bytes as the data call sends them.
QByteArray speicherBytes(const reggen::Datei &d) {
    QByteArray b;
    for (int i = d.datenZeile; i < d.zeilen.size(); ++i)
        b += QByteArray::fromHex(d.zeilen[i]);
    return b;
}

// A sensor of 30 samples in two blocks calling in, ready to be serviced.
SimSensor::Call aufzeichnungsAnruf() {
    reggen::Block block;
    block.flags = 1;
    for (int i = 0; i < 30; ++i) {
        reggen::Probe p;
        p.dc1 = static_cast<quint16>(100 + i);
        block.proben.push_back(p);
    }
    reggen::Aufzeichnung a;
    a.serialZeile = QStringLiteral("SERIAL: %1").arg(kSerialMitPunkt, 6, 10, QLatin1Char('0'));
    a.bloecke = {block, block};
    const reggen::Datei datei = reggen::erzeuge(a);

    SimSensor::Call call;
    call.serialLine = a.serialZeile;
    call.regStart = a.startAdresse;
    call.regEnd = datei.zeilen[6].toUInt(nullptr, 16);
    call.recording = speicherBytes(datei);
    return call;
}

QStringList wertetabellen(const Strecke &s) {
    const QDir logging(s.app.filePath(QStringLiteral("Logging")));
    return logging.entryList({QStringLiteral("Log%1_*.txt").arg(kSerialMitPunkt)}, QDir::Files);
}

}  // namespace

TEST(EndToEndRecording, RecordingCallEndsDecodedIntoItsOutputFiles) {
    Strecke s(1);
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.einschalten());
    ASSERT_TRUE(s.tickeBis([&] { return s.befehle("AT+CMGL=0") > 0; }));

    SimSensor sensor(s.sim);
    sensor.call(aufzeichnungsAnruf());
    s.nachDemTick = [&] { sensor.service(0); };
    ASSERT_TRUE(s.tickeBis([&] { return sensor.finished() && !GSM_IsDataCall(); }, 3000));

    const QDir logging(s.app.filePath(QStringLiteral("Logging")));
    auto tabellen = [&] { return wertetabellen(s); };
    ASSERT_TRUE(s.tickeBis([&] { return !tabellen().isEmpty(); }, 50))
        << logging.entryList(QDir::Files).join(' ').toStdString() << " | "
        << s.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    const QString tabelle = tabellen().value(0);
    EXPECT_EQ(QDir(s.app.filePath(QStringLiteral("Download"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(logging.entryList(QDir::Files).size(), 2) << "value table and evaluation file";
    QFile f(logging.filePath(tabelle));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Heading, column names and one line per sample of both blocks.
    EXPECT_EQ(f.readAll().count("\r\n"), 2 + 60);
    EXPECT_TRUE(s.ui.messageTexts().isEmpty())
        << s.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

// A recording that ends while an import holds its transaction is decoded
// after the import, not inside it.
TEST(EndToEndRecording, RecordingEndingDuringAnImportIsDecodedAfterIt) {
    Strecke s(1);
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.einschalten());
    ASSERT_TRUE(s.tickeBis([&] { return s.befehle("AT+CMGL=0") > 0; }));

    SimSensor sensor(s.sim);
    sensor.call(aufzeichnungsAnruf());
    s.nachDemTick = [&] { sensor.service(0); };
    auto sperre = std::make_unique<Importsperre>();
    ASSERT_TRUE(s.tickeBis([&] { return sensor.finished() && !GSM_IsDataCall(); }, 3000));
    EXPECT_FALSE(s.tickeBis([&] { return !wertetabellen(s).isEmpty(); }, 20));
    EXPECT_EQ(QDir(s.app.filePath(QStringLiteral("Download"))).entryList(QDir::Files).size(), 1);

    sperre.reset();
    EXPECT_TRUE(s.tickeBis([&] { return !wertetabellen(s).isEmpty(); }, 50));
}
