// The decoders of the DCF77 and GSM reception tests over monitor texts:
// worked lines and answers, both answer forms, the limits, and random or
// cut-off texts that must never change what is shown.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "servicetool/Empfangstest.h"
#include "testsupport/SimCableSensor.h"

namespace {

using testsupport::SimCableSensor;

// Status and quality come first here, unlike in dcfLine(), so that a test can leave time and date
// at their defaults. The date is given as day, month, year: "241208" is shown as 24.12.08.
QString dcf(char status, char quality, const QByteArray &time = "123456",
            const QByteArray &date = "241208") {
    return QString::fromLatin1(SimCableSensor::dcfLine(time, date, status, quality));
}

// Two status lines between CR LF pairs: more than 100 characters.
QString monitorMit(const QString &line) {
    return QStringLiteral("\r\n") + line + QStringLiteral("\r\n") + line + QStringLiteral("\r\n");
}

TEST(DekodiereDcf, WorkedLine) {
    const QString line = dcf('3', 'F');
    // Sixteen groups of three characters make 48. The digits of time and date stand as their
    // character codes in hex, so '1' is 31, with 00 after each of the two. Status and quality are
    // the second character of the last two groups, 03 and 0F.
    ASSERT_EQ(line, QStringLiteral("31 32 33 34 35 36 00 32 34 31 32 30 38 00 03 0F "));
    const auto z = Dekodiere_DCF(monitorMit(line));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->sDCFZeile, line);
    EXPECT_EQ(z->zeit, QStringLiteral("12:34:56"));
    EXPECT_EQ(z->datum, QStringLiteral("24.12.08"));
    EXPECT_EQ(z->status, QChar(u'3'));
    EXPECT_EQ(z->qualitaet, 4);
}

// The bar counts the ones from the left in the hex digit: 8 is 1000 and gives 1, C is 1100 and
// gives 2, up to F with 4. A digit with a gap such as 9, 1001, gives 0, and so does a lower case
// letter.
TEST(DekodiereDcf, QualityCharacters) {
    const struct {
        char c;
        int q;
    } cases[] = {{'8', 1}, {'C', 2}, {'E', 3}, {'F', 4}, {'0', 0}, {'c', 0}, {'9', 0}};
    for (const auto &c : cases) {
        const auto z = Dekodiere_DCF(monitorMit(dcf('0', c.c)));
        ASSERT_TRUE(z) << c.c;
        EXPECT_EQ(z->qualitaet, c.q) << c.c;
    }
}

TEST(DekodiereDcf, ShortMonitorsAndWrongLengthsGiveNothing) {
    const QString line = dcf('3', 'F');
    // 100 characters: one line between pairs, padded in front.
    const QString hundert =
        QString(48, u'x') + QStringLiteral("\r\n") + line + QStringLiteral("\r\n");
    // 48 + 2 + 48 + 2 characters. This pins the padding to the limit itself, so that the single
    // 'x' added below is what makes the difference between nothing and a result.
    ASSERT_EQ(hundert.size(), 100);
    EXPECT_FALSE(Dekodiere_DCF(hundert));
    EXPECT_TRUE(Dekodiere_DCF(u'x' + hundert));
    // A line of 47 or 49 characters between two CR LF pairs is refused although the monitor is
    // long enough; the length must be exactly 48.
    EXPECT_FALSE(Dekodiere_DCF(monitorMit(line.chopped(1))));
    EXPECT_FALSE(Dekodiere_DCF(monitorMit(line + u' ')));
    EXPECT_FALSE(Dekodiere_DCF(QString(300, u'a')));
}

TEST(DekodiereDcf, CutOffLineLeavesTheLastCompleteOne) {
    const QString complete = monitorMit(dcf('3', 'F'));
    // No CR LF is needed in front, as the complete text already ends with one. Every field differs
    // from the first line, so a mix of the two would be noticed.
    const QString next = dcf('4', '8', "010203", "311299") + QStringLiteral("\r\n");
    const auto before = Dekodiere_DCF(complete);
    ASSERT_TRUE(before);
    // The line and its CR LF make 50 characters and k runs to 48, so the last round holds the
    // whole new line without its line end. That still must not count as complete.
    for (int k = 0; k < next.size() - 1; ++k) {
        const auto z = Dekodiere_DCF(complete + next.left(k));
        // A cut text may give no result at all. If there is one, it has to be the earlier line
        // unchanged.
        if (z) {
            EXPECT_EQ(z->sDCFZeile, before->sDCFZeile) << k;
        }
    }
    const auto after = Dekodiere_DCF(complete + next);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->zeit, QStringLiteral("01:02:03"));
    EXPECT_EQ(after->status, QChar(u'4'));
}

// The pieces are joined with nothing between them, and Latin-1 makes one character of each byte,
// so positions in the text match those in the answers.
QString antworten(const QList<QByteArray> &chunks) {
    QByteArray all;
    for (const QByteArray &c : chunks)
        all += c;
    return QString::fromLatin1(all);
}

// Decodes every prefix of `text` in order, as groups arrive; the display's
// state text and bar as they end up.
struct Anzeige {
    // This text is also handed back to the decoder as the current label, which is how "Registriert
    // : " becomes "Registriert : TESTNET" once the name arrives.
    QString label1 = QStringLiteral("Initialisiere Modem ...");
    std::optional<int> signal;
    bool ende = false;
};
// The state z is the caller's and is carried from call to call, so it must be fresh for each run.
// Even with a step longer than the text there are two calls: the first finds the registration, the
// second the name and the signal. After an end answer no further call is made.
Anzeige feedInSteps(const QString &text, FunkState &z, int step) {
    Anzeige a;
    for (int n = step; !a.ende; n += step) {
        const FunkErgebnis e = Dekodiere_Funk(text.left(n), z, a.label1);
        a.ende = e.ende;
        if (e.label1)
            a.label1 = *e.label1;
        if (e.signal)
            a.signal = e.signal;
        // Checked after the decoding, so the full text is decoded even when its length is no
        // multiple of step; left() returns the whole text for a larger n. An empty text still gets
        // its call.
        if (n >= text.size())
            break;
    }
    // The next group: registration takes a call of its own.
    const FunkErgebnis e = a.ende ? FunkErgebnis() : Dekodiere_Funk(text, z, a.label1);
    if (e.label1)
        a.label1 = *e.label1;
    if (e.signal)
        a.signal = e.signal;
    return a;
}

TEST(DekodiereFunk, BothFormsInAnyGrouping) {
    for (bool dreistellig : {false, true}) {
        QList<QByteArray> chunks = SimCableSensor::gsmDialogue(dreistellig, "TESTNET");
        chunks.removeLast();  // no "999"
        const QString text = antworten(chunks);
        // The small steps cut the answers at different places, inside keywords and numbers too,
        // while 1000 delivers the text in one piece. The outcome must be the same for all.
        for (int step : {1, 3, 7, 1000}) {
            FunkState z;
            const Anzeige a = feedInSteps(text, z, step);
            EXPECT_TRUE(z.bIsRegistriert);
            EXPECT_EQ(z.bIsDreistellig, dreistellig);
            EXPECT_EQ(z.sNetzName, QStringLiteral("TESTNET")) << dreistellig << step;
            EXPECT_EQ(a.label1, QStringLiteral("Registriert : TESTNET")) << dreistellig << step;
            EXPECT_EQ(a.signal, 17) << dreistellig << step;
            EXPECT_FALSE(a.ende);
        }
    }
}

TEST(DekodiereFunk, RegistrationStates) {
    // States 1 and 5 count as registered, 2 and 3 only change the text. In the last rows the
    // answer is incomplete, or the OK stands before it and so does not belong to it.
    const struct {
        const char *text;
        const char *label;  // nullptr: unchanged
        bool registriert;
    } cases[] = {
        {"+CREG: 0,1\r\n\r\nOK\r\n", "Registriert : ", true},
        {"+CREG: 0,5\r\n\r\nOK\r\n", "Roaming : ", true},
        {"+CREG: 000,005\r\n\r\nOK\r\n", "Roaming : ", true},
        {"+CREG: 0,2\r\n\r\nOK\r\n", "GSM-Signalsuche ...", false},
        {"+CREG: 0,3\r\n\r\nOK\r\n", "Einbuchversuch ...", false},
        {"+CREG: 0,1\r\n", nullptr, false},  // no OK yet
        {"OK\r\n+CREG: 0,1", nullptr, false},
        {"+CREG:", nullptr, false},
    };
    for (const auto &c : cases) {
        FunkState z;
        const FunkErgebnis e = Dekodiere_Funk(QString::fromLatin1(c.text), z, QString());
        EXPECT_EQ(e.label1.has_value(), c.label != nullptr) << c.text;
        if (c.label && e.label1) {
            EXPECT_EQ(*e.label1, QString::fromLatin1(c.label)) << c.text;
        }
        EXPECT_EQ(z.bIsRegistriert, c.registriert) << c.text;
        // The call that finds the registration never reports a signal as well.
        EXPECT_FALSE(e.signal) << c.text;
    }
}

TEST(DekodiereFunk, ThreeDigitOperatorNameAndSignalValues) {
    FunkState z;
    z.bIsRegistriert = true;
    z.bIsDreistellig = true;
    // The state is set by hand to registered, so the name is looked for at once. It is appended to
    // the label passed in, and the blank inside the quotes is kept.
    FunkErgebnis e = Dekodiere_Funk(QStringLiteral("+COPS: 000,000,\"D1 NET\"\r\n\r\nOK\r\n"), z,
                                    QStringLiteral("Roaming : "));
    EXPECT_EQ(e.label1, QStringLiteral("Roaming : D1 NET"));
    const struct {
        const char *csq;
        int bar;
    } cases[] = {{"+CSQ: 17,99", 17},   {"+CSQ: 99,99", 33}, {"+CSQ: 0,99", 0},
                 {"+CSQ: 031,099", 31}, {"+CSQ: 34,0", 33},  {"+CSQ: -5,0", 0}};
    // Values are held within 0 to 33: 34 becomes 33 and -5 becomes 0. Both widths are read
    // although bIsDreistellig is set, so 17 and 031 give 17 and 31. The same z goes through all
    // rows and already holds the name.
    for (const auto &c : cases) {
        e = Dekodiere_Funk(QString::fromLatin1(c.csq) + QStringLiteral("\r\n\r\nOK\r\n"), z,
                           QString());
        EXPECT_EQ(e.signal, c.bar) << c.csq;
        EXPECT_FALSE(e.label1) << "the name is taken once";
    }
    // A name answer without a line feed after it is not taken.
    FunkState ohne;
    ohne.bIsRegistriert = true;
    e = Dekodiere_Funk(QStringLiteral("+COPS: 0,0,\"X\" OK"), ohne, QString());
    EXPECT_TRUE(ohne.sNetzName.isEmpty());
    EXPECT_FALSE(e.label1);
}

// The end answer wins over everything else in the text: the valid signal of 17 before it is not
// reported, and it counts without a registration too.
TEST(DekodiereFunk, NineNineNineEndsAtAnyTime) {
    for (bool registriert : {false, true}) {
        FunkState z;
        z.bIsRegistriert = registriert;
        const FunkErgebnis e =
            Dekodiere_Funk(QStringLiteral("+CSQ: 17,99\r\nOK\r\n999\r\n"), z, QString());
        EXPECT_TRUE(e.ende);
        EXPECT_FALSE(e.signal);
        EXPECT_FALSE(e.label1);
    }
}

TEST(EmpfangsDecoderFuzz, RandomAndCutTextsNeitherCrashNorShowGarbage) {
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    QRandomGenerator rng(4711);
    const QStringList bits = {
        QStringLiteral("+CREG:"), QStringLiteral("+COPS:"), QStringLiteral("+CSQ: "),
        QStringLiteral("OK"),     QStringLiteral("\r\n"),   QStringLiteral("\""),
        QStringLiteral(","),      QStringLiteral("0"),      QStringLiteral("1"),
        QStringLiteral("5"),      QStringLiteral("9"),      QStringLiteral("0F "),
        QStringLiteral("3"),      QStringLiteral("x")};
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int n = static_cast<int>(rng.bounded(80));
        for (int i = 0; i < n; ++i)
            text += bits.at(static_cast<int>(rng.bounded(bits.size())));
        // About half of the texts get 0 to 48 characters of a status line at the end, always
        // without a line end after it.
        if (rng.bounded(2))
            text += dcf('3', 'F').left(static_cast<int>(rng.bounded(49)));
        if (const auto d = Dekodiere_DCF(text)) {
            EXPECT_EQ(d->sDCFZeile.size(), 48);
            EXPECT_GE(d->qualitaet, 0);
            EXPECT_LE(d->qualitaet, 4);
        }
        FunkState z;
        // Random flags let the later steps be reached without a registration in the text,
        // including a width that does not match the answers.
        z.bIsRegistriert = rng.bounded(2);
        z.bIsDreistellig = rng.bounded(2);
        const FunkErgebnis e = Dekodiere_Funk(text, z, QString());
        if (e.signal) {
            EXPECT_GE(*e.signal, 0);
            EXPECT_LE(*e.signal, kFunkSignalMax);
        }
    }
    // A dialogue cut anywhere never shows a part of the name.
    QList<QByteArray> chunks = SimCableSensor::gsmDialogue(false, "TESTNET");
    chunks.removeLast();
    const QString text = antworten(chunks);
    // The range includes the empty and the full text, so the cuts cover every position.
    for (int cut = 0; cut <= text.size(); ++cut) {
        FunkState z;
        const Anzeige a = feedInSteps(text.left(cut), z, 5);
        EXPECT_TRUE(z.sNetzName.isEmpty() || z.sNetzName == QStringLiteral("TESTNET")) << cut;
        // A value cut short must not be shown either: "+CSQ: 1" would put 1 on the bar if the
        // decoder did not wait for the rest of the answer.
        EXPECT_TRUE(!a.signal || *a.signal == 17) << cut;
    }
}

}  // namespace
