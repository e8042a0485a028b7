// The update without windows: what is copied where, what the check boxes and
// the result line say, and what happens when a copy cannot be made.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

#include "UpdaterTestSupport.h"
#include "platform/Clock.h"
#include "platform/ProgramLock.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Schreibprobe.h"
#include "updater/UpdateEngine.h"

using namespace updater;
using updtest::World;

namespace {

// Runs UpdateEngine without a window against a World, a set of test folders with recorded
// settings, and compares the files, the state and the messages with the expected ones. A test
// records the program folders, fills the update folder, builds the engine with a FileOps and,
// where the course matters, a listener, then calls run() and reads engine.state(). Ticks makes one
// comparable value of the four check boxes, lineFor picks one line of the file report, and Labels
// collects the texts shown on the way. The World has to be filled before run(), since the engine
// works on the folders and settings it finds.
struct Ticks {
    bool para, paraKF, cv, cvKF;
    bool operator==(const Ticks &o) const {
        return para == o.para && paraKF == o.paraKF && cv == o.cv && cvKF == o.cvKF;
    }
};
// Without this operator gtest would print the raw bytes of a Ticks on a mismatch. "Sentune 1/0,
// Corvane 1/0" reads as: both programs ticked, both calibration boxes not.
std::ostream &operator<<(std::ostream &os, const Ticks &t) {
    return os << "Sentune " << t.para << "/" << t.paraKF << ", Corvane " << t.cv << "/" << t.cvKF;
}
Ticks ticks(const UpdateState &s) {
    return {s.chkPara.ticked, s.chkParaKF.ticked, s.chkCV.ticked, s.chkCVKF.ticked};
}
// A box that is enabled but not ticked stands for a step that could be tried and did not succeed,
// so the two values are compared separately.
Ticks enabled(const UpdateState &s) {
    return {s.chkPara.enabled, s.chkParaKF.enabled, s.chkCV.enabled, s.chkCVKF.enabled};
}

// The report line of the file whose target (or name) ends with `tail`.
QString lineFor(const UpdateState &s, const QString &tail) {
    // The first match wins and the comparison respects letter case. A calibration file goes to two
    // folders, so callers put the folder into `tail`: "corvane/Konsfak/vlkf3512.txt" cannot match
    // Sentune's copy. A report without a target is found by its name. No match gives an empty
    // string, which then fails the caller's startsWith check.
    for (const FileReport &f : s.files) {
        if ((f.target.isEmpty() ? f.name : f.target).endsWith(tail))
            return f.text();
    }
    return QString();
}

// Records every label the progress window would show.
class Labels : public UpdateListener {
public:
    QStringList seen;
    std::function<void(const UpdateState &)> onChange;
    void stateChanged(const UpdateState &s) override {
        // The engine also reports changes that leave the label as it is, so a repeat directly
        // after itself is dropped. The same label coming back later would be recorded again.
        if (seen.isEmpty() || seen.last() != s.lblPrompt)
            seen << s.lblPrompt;
        // Called on each report, repeated labels included, and after the label was stored. A hook
        // may therefore act on the engine in the middle of run(), as the cancel test does.
        if (onChange)
            onChange(s);
    }
};

}  // namespace

TEST(UpdateEngine, SetUpsAndTheirResults) {
    // Each case fills a new World in setUp and names the result line and the ticks in the order
    // Sentune, Sentune calibration, Corvane, Corvane calibration. What is special to the case goes
    // into check, which sees the folders and the final state.
    struct Case {
        const char *what;
        std::function<void(World &)> setUp;
        const char *resultLine;
        Ticks ticked;
        std::function<void(World &, const UpdateState &)> check;
    } cases[] = {
        {"full update over an old installation",
         [](World &w) {
             w.recordCorvane();
             w.recordSentune();
             w.fullUpdate();
             w.oldInstallation();
         },
         "Update vollständig durchgeführt !",
         {true, true, true, true},
         [](World &w, const UpdateState &s) {
             // Source and target of each copy. The calibration files appear twice, once for each
             // program's folder, while the history of Sentune goes to Corvane's folder together
             // with the others. The two calibration folders differ in spelling, KonsFak and
             // Konsfak, which matters on a file system that respects letter case.
             const char *const copied[][2] = {
                 {"update/vlkf3512.txt", "sentune/KonsFak/vlkf3512.txt"},
                 {"update/VLKF0007.TXT", "sentune/KonsFak/VLKF0007.TXT"},
                 {"update/vlkf3512.txt", "corvane/Konsfak/vlkf3512.txt"},
                 {"update/VLKF0007.TXT", "corvane/Konsfak/VLKF0007.TXT"},
                 {"update/sentune", "sentune/sentune"},
                 {"update/corvane", "corvane/corvane"},
                 {"update/Historie_Sentune.txt", "corvane/Historie_Sentune.txt"},
                 {"update/Historie_Corvane.txt", "corvane/Historie_Corvane.txt"},
                 {"update/Historie_Vantrel.txt", "corvane/Historie_Vantrel.txt"},
                 {"update/VL990629_070101.obj", "corvane/Upload/VL990629_070101.obj"},
                 {"update/rapi.dll", "corvane/rapi.dll"},
                 {"update/ceutil.dll", "corvane/ceutil.dll"},
             };
             for (const auto &c : copied) {
                 const QString from = QString::fromLatin1(c[0]), to = QString::fromLatin1(c[1]);
                 EXPECT_EQ(w.get(to), w.get(from)) << c[1];
                 // The permissions have to come along with the content: a program copied without
                 // its executable bit could not be started afterwards.
                 EXPECT_EQ(QFileInfo(w.path(to)).permissions(),
                           QFileInfo(w.path(from)).permissions())
                     << c[1];
                 EXPECT_TRUE(lineFor(s, to).startsWith(QStringLiteral("ersetzt: ")))
                     << lineFor(s, to).toStdString();
             }
             EXPECT_TRUE(QFileInfo(w.path(QStringLiteral("corvane/corvane"))).isExecutable());
             EXPECT_EQ(s.resultCode, 0);
         }},
        {"no calibration files in the update",
         [](World &w) {
             w.recordCorvane();
             w.recordSentune();
             w.fullUpdate();
             // With both files gone the search for calibration files finds nothing, so neither
             // calibration step can be ticked although both program steps succeed.
             QFile::remove(w.path(QStringLiteral("update/vlkf3512.txt")));
             QFile::remove(w.path(QStringLiteral("update/VLKF0007.TXT")));
         },
         "Update nur teilweise durchgeführt !",
         {true, false, true, false},
         [](World &, const UpdateState &s) {
             EXPECT_FALSE(s.chkParaKF.enabled);
             EXPECT_FALSE(s.chkCVKF.enabled);
             // The result code has one bit for each of the four steps with a check box, set when
             // the step did not succeed. Here the two calibration steps give 3; a failed Corvane
             // program alone gives 8 in a later test; all four give 15, which leaves 4 for the
             // Sentune program.
             EXPECT_EQ(s.resultCode, 3);
             // No single file can be named here, so the report carries the search pattern, and
             // lineFor is asked for that pattern.
             EXPECT_TRUE(lineFor(s, QStringLiteral("vlkf*.txt"))
                             .contains(QStringLiteral("nicht im Update")));
         }},
        {"nothing in the store",
         [](World &w) { w.fullUpdate(); },
         "Update nicht durchführbar !",
         {false, false, false, false},
         [](World &w, const UpdateState &s) {
             // With no folder recorded there is nowhere to copy to, so the boxes are not even
             // enabled, although the update folder itself is complete.
             EXPECT_EQ(enabled(s), (Ticks{false, false, false, false}));
             EXPECT_EQ(s.resultCode, 15);
             EXPECT_FALSE(w.has(QStringLiteral("corvane/corvane")));
             EXPECT_FALSE(w.has(QStringLiteral("corvane/Konsfak/vlkf3512.txt")));
         }},
        {"no Sentune values: Sentune goes into Corvane's folder",
         [](World &w) {
             w.recordCorvane();
             w.fullUpdate();
         },
         "Update vollständig durchgeführt !",
         {true, true, true, true},
         [](World &w, const UpdateState &s) {
             // Sentune's missing folders are filled in from Corvane's, for the program as well as
             // for the calibration files. It does not work the other way round: without a Corvane
             // folder, Corvane's steps are skipped even when Sentune's folders are recorded.
             EXPECT_EQ(s.sPathPara, w.cv());
             EXPECT_EQ(s.sPathParaKF, w.cv() + QStringLiteral("/Konsfak"));
             EXPECT_EQ(w.get(QStringLiteral("corvane/sentune")),
                       w.get(QStringLiteral("update/sentune")));
             EXPECT_EQ(w.get(QStringLiteral("corvane/Konsfak/vlkf3512.txt")),
                       w.get(QStringLiteral("update/vlkf3512.txt")));
             EXPECT_FALSE(w.has(QStringLiteral("sentune/sentune")));
         }},
        {"one calibration folder for both, Sentune's key spelt KonsFak",
         [](World &w) {
             w.recordCorvane();
             w.recordSentune();
             // Saved after recordSentune so that this value is the one that stands. Both programs
             // now point at the same calibration folder.
             platform::SaveSetting(QStringLiteral("Sentune"), QStringLiteral("Folders"),
                                   QStringLiteral("KonsFak"), w.cv() + QStringLiteral("/Konsfak"));
             w.fullUpdate();
         },
         "Update vollständig durchgeführt !",
         {true, true, true, true},
         [](World &w, const UpdateState &s) {
             // Two calibration files and one shared folder make two replacements; a second pass
             // over the same folder could bring the count to four. The prefix is compared without
             // regard to letter case because one of the files is named VLKF0007.TXT.
             int calibrationCopies = 0;
             for (const FileReport &f : s.files)
                 calibrationCopies +=
                     f.name.startsWith(QStringLiteral("vlkf"), Qt::CaseInsensitive) &&
                     f.outcome == FileReport::Replaced;
             EXPECT_EQ(calibrationCopies, 2) << "each file once";
             EXPECT_FALSE(w.has(QStringLiteral("sentune/KonsFak/vlkf3512.txt")));
         }},
        {"calibration file in another letter case replaces the existing one",
         [](World &w) {
             w.recordCorvane();
             w.recordSentune();
             w.put(QStringLiteral("update/VLKF3512.TXT"), "cal new");
             // The old file is read-only, which must not keep the update from replacing it.
             w.put(QStringLiteral("sentune/KonsFak/vlkf3512.txt"), "cal old", World::readOnly());
         },
         "Update nur teilweise durchgeführt !",
         {false, true, false, true},
         [](World &w, const UpdateState &) {
             // The existing file keeps its spelling and gets the new content. A second file
             // VLKF3512.TXT beside it would leave two versions of one calibration in the folder.
             // Corvane's folder has no such file yet, so there the spelling from the update is
             // used.
             EXPECT_EQ(w.get(QStringLiteral("sentune/KonsFak/vlkf3512.txt")),
                       QByteArray("cal new"));
             EXPECT_FALSE(w.has(QStringLiteral("sentune/KonsFak/VLKF3512.TXT")));
             EXPECT_EQ(w.get(QStringLiteral("corvane/Konsfak/VLKF3512.TXT")),
                       QByteArray("cal new"));
         }},
        {"program names in another letter case in the update",
         [](World &w) {
             w.recordCorvane();
             // The source is found whatever its letter case, but the target gets the engine's own
             // spelling, so update/Corvane becomes corvane/corvane.
             w.put(QStringLiteral("update/Corvane"), "corvane new", World::executable());
             w.put(QStringLiteral("update/HISTORIE_CORVANE.TXT"), "hist");
         },
         "Update nur teilweise durchgeführt !",
         {false, false, true, false},
         [](World &w, const UpdateState &) {
             EXPECT_EQ(w.get(QStringLiteral("corvane/corvane")), QByteArray("corvane new"));
             EXPECT_EQ(w.get(QStringLiteral("corvane/Historie_Corvane.txt")), QByteArray("hist"));
         }},
        {"the update lies in Corvane's own folder",
         [](World &w) {
             w.recordCorvane();
             // Here Corvane's folder is the update folder too, so source and target of the program
             // are one file. Copying it onto itself must not damage it; it is reported as
             // "unverändert", and the step still counts as done and gets its tick. The calibration
             // file lies one level higher than its target folder and is really copied.
             w.put(QStringLiteral("corvane/corvane"), "same", World::executable());
             w.put(QStringLiteral("corvane/vlkf0001.txt"), "cal");
         },
         "Update nur teilweise durchgeführt !",
         {false, true, true, true},
         [](World &w, const UpdateState &s) {
             EXPECT_EQ(w.get(QStringLiteral("corvane/corvane")), QByteArray("same"));
             EXPECT_TRUE(lineFor(s, QStringLiteral("corvane/corvane"))
                             .startsWith(QStringLiteral("unverändert")));
             EXPECT_EQ(w.get(QStringLiteral("corvane/Konsfak/vlkf0001.txt")), QByteArray("cal"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new World for each case, so that no files, settings or messages of the case before
        // carry over.
        World w;
        c.setUp(w);
        // The case text decides which folder the engine takes as the update. Whoever rewords the
        // text beginning "the update lies" has to change this prefix too, or that case would run
        // from the ordinary update folder.
        const QString appFolder =
            QString(c.what).startsWith(QLatin1String("the update lies")) ? w.cv() : w.update();
        FileOps ops;
        UpdateEngine engine(appFolder, ops);
        engine.run();
        const UpdateState &s = engine.state();
        EXPECT_TRUE(s.finished);
        // The expected lines contain umlauts and are stored as UTF-8, so fromLatin1 would turn "ü"
        // into two wrong characters.
        EXPECT_EQ(s.lblPrompt, QString::fromUtf8(c.resultLine));
        EXPECT_EQ(s.btnCancel, QStringLiteral("Beenden"));
        EXPECT_EQ(ticks(s), c.ticked);
        c.check(w, s);
        EXPECT_TRUE(w.temporaryFiles().isEmpty()) << w.temporaryFiles().join(' ').toStdString();
        // None of these cases has a program running, so the user must not be asked or told
        // anything in a message box.
        EXPECT_TRUE(w.ui.messages().empty());
    }
}

TEST(UpdateEngine, LabelsInTheirOrder) {
    World w;
    w.recordCorvane();
    w.recordSentune();
    w.fullUpdate();
    FileOps ops;
    Labels labels;
    UpdateEngine engine(w.update(), ops, &labels);
    engine.run();
    // Pins the wording and the order: both calibration steps come before the two programs, and
    // each calibration step starts with the count 0 before it names its files. The update also
    // holds firmware, history files and libraries, but their copies add no label of their own.
    EXPECT_EQ(labels.seen, (QStringList{
                               "Bereite Update vor ...",
                               "Führe Update durch ... ",
                               "Sentune Kalbrierdateien : 0",
                               "Sentune Kalibrierdateien : VLKF0007.TXT",
                               "Sentune Kalibrierdateien : vlkf3512.txt",
                               "Corvane Kalibrierdateien : 0",
                               "Corvane Kalibrierdateien : VLKF0007.TXT",
                               "Corvane Kalibrierdateien : vlkf3512.txt",
                               "Sentune updaten ...",
                               "Corvane updaten ...",
                               "Update vollständig durchgeführt !",
                           }));
}

TEST(UpdateEngine, RunningCorvaneIsLeftAloneAndNamed) {
    World w;
    w.recordCorvane();
    w.recordSentune();
    w.fullUpdate();
    w.oldInstallation();
    // Holding Corvane's lock in its folder makes the engine take Corvane for running, without a
    // real second program.
    platform::ProgramLock running(w.cv(), QStringLiteral("corvane"));
    ASSERT_TRUE(running.tryLock());

    FileOps ops;
    UpdateEngine engine(w.update(), ops);
    engine.run();
    const UpdateState &s = engine.state();
    EXPECT_EQ(w.get(QStringLiteral("corvane/corvane")), QByteArray("corvane old"));
    // Only the Corvane program loses its tick. Its calibration files were copied, since the lock
    // keeps back just the program file, and the result code carries that one bit, 8.
    EXPECT_EQ(ticks(s), (Ticks{true, true, false, true}));
    EXPECT_EQ(s.resultCode, 8);
    EXPECT_EQ(s.lblPrompt, QStringLiteral("Update nur teilweise durchgeführt !"));
    EXPECT_EQ(w.get(QStringLiteral("sentune/sentune")), w.get(QStringLiteral("update/sentune")));
    EXPECT_EQ(w.get(QStringLiteral("corvane/rapi.dll")), QByteArray("rapi")) << "later steps run";
    EXPECT_TRUE(
        lineFor(s, QStringLiteral("corvane/corvane")).startsWith(QStringLiteral("fehlgeschlagen")));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    const auto m = w.ui.messages().front();
    EXPECT_EQ(m.text, QStringLiteral("Das Programm Corvane ist\rnoch aktiv!\r\rBeenden Sie Corvane "
                                     "vor\rDurchführung dieses Updates."));
    EXPECT_EQ(m.style, platform::MB_OK);
    EXPECT_EQ(m.title, QStringLiteral("Corvane-Update"));

    // Once Corvane has ended, the same update goes through.
    running.unlock();
    w.ui.clear();
    // The same engine object runs twice. The second run has to start from a fresh state, or the 8
    // of the first would still be in the result code. The messages were cleared before it, so the
    // check below sees those of the second run alone.
    engine.run();
    EXPECT_EQ(engine.state().resultCode, 0);
    EXPECT_TRUE(w.ui.messages().empty());
}

// Corvane's folder on a share, Corvane started from it on another machine:
// its lock file names that machine, and no lock of the system's reaches this
// one. Corvane counts as running; the user is told which machine holds it
// and how to free it when that machine is gone. Once the user has deleted
// the lock file, the update goes through.
TEST(UpdateEngine, CorvaneStartedOnAnotherMachineIsLeftAloneAndItsMachineNamed) {
    World w;
    w.recordCorvane();
    w.recordSentune();
    w.fullUpdate();
    w.oldInstallation();
    const QString sperrdatei = w.cv() + QStringLiteral("/corvane.lock");
    // The third line is the machine name that the report line and the message have to repeat.
    w.put(QStringLiteral("corvane/corvane.lock"), "4711\ncorvane\nleitstelle-2\n");
    {
        // Written a minute ago: no starting program's file.
        QFile lock(sperrdatei);
        // A file's time can be set only while the file is open. ReadWrite leaves the three lines
        // in place, where WriteOnly alone would empty the file. The surrounding block closes the
        // file before the engine looks at it.
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            lock.setFileTime(platform::now().addSecs(-60), QFileDevice::FileModificationTime));
    }

    FileOps ops;
    UpdateEngine engine(w.update(), ops);
    engine.run();
    const UpdateState &s = engine.state();
    EXPECT_EQ(w.get(QStringLiteral("corvane/corvane")), QByteArray("corvane old"));
    EXPECT_EQ(s.resultCode, 8);
    EXPECT_EQ(lineFor(s, QStringLiteral("corvane/corvane")),
              QStringLiteral("fehlgeschlagen: %1/corvane – Corvane läuft noch auf dem Rechner "
                             "„leitstelle-2“")
                  .arg(w.cv()));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages().front().text,
              QStringLiteral("Das Programm Corvane ist\rnoch aktiv!\r\r"
                             "Corvane wurde auf dem Rechner „leitstelle-2“ gestartet.\r\n"
                             "Beenden Sie Corvane dort. Läuft jener Rechner nicht mehr, löschen "
                             "Sie die Sperrdatei\r\n%1\r\r"
                             "Beenden Sie Corvane vor\rDurchführung dieses Updates.")
                  .arg(sperrdatei));
    EXPECT_EQ(w.get(QStringLiteral("corvane/corvane.lock")),
              QByteArray("4711\ncorvane\nleitstelle-2\n"))
        << "the lock stays as that machine wrote it";

    ASSERT_TRUE(QFile::remove(sperrdatei));
    w.ui.clear();
    // The first run left the lock file alone, so it is the user's deletion that lets this second
    // run through.
    engine.run();
    EXPECT_EQ(engine.state().resultCode, 0);
    EXPECT_EQ(w.get(QStringLiteral("corvane/corvane")), w.get(QStringLiteral("update/corvane")));
    EXPECT_TRUE(w.ui.messages().empty());
}

// Fault: the one writer's seam, at every system call of the whole update.
// The copy the failure meets is listed as failed and its target stays whole
// with its permissions; every other copy is made; no temporary file is
// left. The result line never says "vollständig" under a failed line; the
// firmware and the libraries keep the result code at 0.
TEST(UpdateEngine, ACopyBreakingOffKeepsTheOldFile) {
    std::unique_ptr<World> w;
    std::map<QString, std::pair<QByteArray, QFile::Permissions>> vorher;
    UpdateState s;
    // The three functions share w, vorher and s: the first builds the folders and notes their
    // content, the second runs the update and returns true if no copy is reported as failed, the
    // third compares the outcome with the notes.
    testsupport::jedenAufrufStoeren({
        [&] {
            // Ends the old World before the next one is built. The assignment alone would
            // construct the new one first and destroy the old one after it.
            w.reset();
            w = std::make_unique<World>();
            w->recordCorvane();
            w->recordSentune();
            w->fullUpdate();
            w->oldInstallation();
            // Gives this library an old version as well, so that a failed library copy also has
            // something to preserve.
            w->put(QStringLiteral("corvane/rapi.dll"), "rapi old");
            vorher.clear();
            // The notes are keyed by the path relative to the World, for example corvane/rapi.dll.
            // The check below turns the absolute target of a report into the same form before it
            // looks it up.
            for (const QString &f : w->allFiles())
                vorher[f] = {w->get(f), QFileInfo(w->path(f)).permissions()};
        },
        [&] {
            FileOps ops;
            UpdateEngine engine(w->update(), ops);
            engine.run();
            // A copy, not a reference: the engine ends with this function, and the check still
            // needs its state.
            s = engine.state();
            return std::none_of(s.files.begin(), s.files.end(), [](const FileReport &f) {
                return f.outcome == FileReport::Failed;
            });
        },
        [&](bool ok, int, int) {
            // A disturbed call has to show up as a failed line. If the engine swallowed the
            // failure, ok would be true and this would catch it.
            EXPECT_FALSE(ok);
            EXPECT_TRUE(w->temporaryFiles().isEmpty())
                << w->temporaryFiles().join(' ').toStdString();
            int fehlgeschlagen = 0;
            bool zaehlt = false;
            QString welche;
            for (const FileReport &f : s.files) {
                const QString ziel = QDir(w->path(QString())).relativeFilePath(f.target);
                if (f.outcome == FileReport::Failed) {
                    ++fehlgeschlagen;
                    welche = f.text();
                    // Tells whether the failed copy belongs to a step with a bit in the result
                    // code. A failed corvane/corvane must give a code other than 0, a failed
                    // rapi.dll or firmware file must leave it at 0. A history file counts like a
                    // program file.
                    zaehlt =
                        !f.name.endsWith(QStringLiteral(".dll")) && f.step != UpdateStep::Firmware;
                    EXPECT_TRUE(f.text().startsWith(QStringLiteral("fehlgeschlagen: ")));
                    const auto alt = vorher.find(ziel);
                    // Where no file was before, none may be left behind, not even a partly written
                    // one. Where there was one, its bytes and its permissions must be the old
                    // ones.
                    if (alt == vorher.end()) {
                        EXPECT_FALSE(QFileInfo::exists(f.target)) << ziel.toStdString();
                    } else {
                        EXPECT_EQ(w->get(ziel), alt->second.first) << ziel.toStdString();
                        EXPECT_EQ(QFileInfo(f.target).permissions(), alt->second.second);
                    }
                } else if (f.outcome == FileReport::Replaced) {
                    // The report's name is spelt as in the update folder, so it leads straight
                    // back to the source.
                    EXPECT_EQ(w->get(ziel), w->get(QStringLiteral("update/") + f.name))
                        << ziel.toStdString();
                }
            }
            // One disturbed call costs exactly one copy: the failure must not spread to the files
            // after it.
            EXPECT_EQ(fehlgeschlagen, 1);
            EXPECT_EQ(s.lblPrompt, QStringLiteral("Update nur teilweise durchgeführt !"))
                << welche.toStdString();
            EXPECT_EQ(s.resultCode != 0, zaehlt) << welche.toStdString();
        },
    });
    w.reset();
}

// Copies without a bit of the result code that fail for real: the firmware
// file on a full disk, a library whose name a folder takes. The update goes
// on after them, the result code stays 0, and the result line does not claim
// a complete update under the failed line.
TEST(UpdateEngine, AFailedCopyWithoutItsOwnBitMakesTheUpdatePartial) {
    struct Fall {
        const char *was;
        const char *ziel;
        const char *grund;
    } faelle[] = {
        {"firmware file on a full disk", "corvane/Upload/VL990629_070101.obj",
         "Der Datenträger ist voll"},
        {"a folder named as a library", "corvane/ceutil.dll", "keine Datei"},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.was);
        World w;
        w.recordCorvane();
        w.recordSentune();
        w.fullUpdate();
        w.oldInstallation();
        // Declared after the World and therefore destroyed before it, so the small file system is
        // gone when the World ends. It stays null in the library case.
        std::unique_ptr<testsupport::KleinesDateisystem> voll;
        if (QByteArray(fall.ziel).startsWith("corvane/Upload")) {
            // The folder has to exist before a file system can be placed over it. Only the Upload
            // folder is full in this way, so the other copies find their usual space.
            QDir().mkpath(w.path(QStringLiteral("corvane/Upload")));
            voll = std::make_unique<testsupport::KleinesDateisystem>(
                64, w.path(QStringLiteral("corvane/Upload")));
            if (!voll->bereit())
                GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the firmware";
            ASSERT_TRUE(voll->fuelle(0));
        } else {
            // Creates a folder with the library's own name, so the copy finds something at its
            // target that is not a file.
            QDir().mkpath(w.path(QString::fromLatin1(fall.ziel)));
        }

        FileOps ops;
        UpdateEngine engine(w.update(), ops);
        engine.run();
        const UpdateState &s = engine.state();
        const QString zeile = lineFor(s, QString::fromLatin1(fall.ziel));
        EXPECT_TRUE(zeile.startsWith(QStringLiteral("fehlgeschlagen: ")) &&
                    zeile.contains(QString::fromUtf8(fall.grund)))
            << zeile.toStdString();
        EXPECT_EQ(s.resultCode, 0);
        // All four ticks are set and the code is 0, yet the result line says partial. The line
        // therefore cannot be derived from the ticks or the code alone; it also has to take the
        // failed reports into account.
        EXPECT_EQ(ticks(s), (Ticks{true, true, true, true}));
        EXPECT_EQ(s.lblPrompt, QStringLiteral("Update nur teilweise durchgeführt !"));
        EXPECT_EQ(s.reportLines().last(), s.lblPrompt);
        EXPECT_EQ(w.get(QStringLiteral("corvane/rapi.dll")), QByteArray("rapi"))
            << "the update goes on";
        if (voll)
            voll->leere();
        EXPECT_TRUE(w.temporaryFiles().isEmpty()) << w.temporaryFiles().join(' ').toStdString();
    }
}

// Folders that must not receive anything: none recorded, relative, and
// targets that are symbolic links.
TEST(UpdateEngine, NothingIsWrittenOutsideTheRecordedFolders) {
    QTemporaryDir cwd;
    // The current folder belongs to the whole process, so it is remembered here and put back after
    // the loop, before cwd deletes its folder.
    const QString oldCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    // Makes the relative folder "rel" really exist. A copy that wrongly accepted it would succeed
    // and leave files here, instead of failing unnoticed for want of a folder.
    QDir().mkpath(QStringLiteral("rel/Konsfak"));

    struct Case {
        const char *what;
        QString corvaneFolder;
    } cases[] = {
        {"no Corvane folder", QString()},
        {"relative Corvane folder", QStringLiteral("rel")},
        {"missing Corvane folder", QStringLiteral("/nonexistent/corvane")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.recordSentune();
        // Sentune keeps its valid folders; the Corvane folder alone is varied. Its two steps must
        // still run, as the ticks show.
        platform::SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                              QStringLiteral("Corvane"), c.corvaneFolder);
        w.fullUpdate();
        const QStringList filesBefore = w.allFiles();

        FileOps ops;
        UpdateEngine engine(w.update(), ops);
        engine.run();
        const UpdateState &s = engine.state();
        EXPECT_EQ(ticks(s), (Ticks{true, true, false, false}));
        // The complete file list is compared, not single names, so a stray file anywhere in the
        // World is noticed. Three new files are expected, all in Sentune's folders. List
        // comparison depends on the order, hence the sort.
        QStringList expected = filesBefore;
        expected << "sentune/KonsFak/VLKF0007.TXT"
                 << "sentune/KonsFak/vlkf3512.txt"
                 << "sentune/sentune";
        expected.sort();
        EXPECT_EQ(w.allFiles(), expected);
        EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(cwd.path() + "/rel").entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(cwd.path() + "/rel/Konsfak").entryList(QDir::Files).isEmpty());
        // An empty folder name joined with "/rapi.dll" would give a path in the root folder; these
        // two checks would find such a file.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/rapi.dll")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Upload/VL990629_070101.obj")));
        // The history of Sentune is in this list because its target is Corvane's folder.
        for (const char *name :
             {"VL990629_070101.obj", "rapi.dll", "ceutil.dll", "Historie_Sentune.txt", "corvane"}) {
            const QString line = lineFor(engine.state(), QString::fromLatin1(name));
            EXPECT_TRUE(line.startsWith(QStringLiteral("übersprungen: "))) << line.toStdString();
        }
    }
    QDir::setCurrent(oldCwd);

    // Symbolic links in place of a target or of the Upload folder.
    World w;
    w.recordCorvane();
    w.recordSentune();
    w.fullUpdate();
    // Both file links below lead to this one file, so writing through either of them would change
    // its text.
    w.put(QStringLiteral("outside/victim.txt"), "keep me");
    QDir().mkpath(w.path(QStringLiteral("outside/upload")));
    QFile::link(w.path(QStringLiteral("outside/victim.txt")),
                w.path(QStringLiteral("corvane/Konsfak/vlkf3512.txt")));
    QFile::link(w.path(QStringLiteral("outside/victim.txt")),
                w.path(QStringLiteral("corvane/rapi.dll")));
    QFile::link(w.path(QStringLiteral("outside/upload")), w.path(QStringLiteral("corvane/Upload")));
    FileOps ops;
    UpdateEngine engine(w.update(), ops);
    engine.run();
    const UpdateState &s = engine.state();
    EXPECT_EQ(w.get(QStringLiteral("outside/victim.txt")), QByteArray("keep me"));
    // The link itself must survive too. Renaming a finished copy over it would spare the victim
    // but replace the link by a file.
    EXPECT_TRUE(QFileInfo(w.path(QStringLiteral("corvane/Konsfak/vlkf3512.txt"))).isSymLink());
    EXPECT_TRUE(QDir(w.path(QStringLiteral("outside/upload"))).isEmpty());
    // One of Corvane's two calibration files failed, and that is enough to withhold the step's
    // tick. The library and the firmware failed as well, but have no box.
    EXPECT_EQ(ticks(s), (Ticks{true, true, true, false}));
    for (const char *target : {"corvane/Konsfak/vlkf3512.txt", "corvane/rapi.dll",
                               "corvane/Upload/VL990629_070101.obj"}) {
        const QString line = lineFor(s, QString::fromLatin1(target));
        EXPECT_TRUE(line.startsWith(QStringLiteral("fehlgeschlagen: ")) &&
                    line.contains(QStringLiteral("symbolische Verknüpfung")))
            << line.toStdString();
    }
    EXPECT_EQ(w.get(QStringLiteral("corvane/Konsfak/VLKF0007.TXT")), QByteArray("cal 7 new\r\n"))
        << "the other files of the step are copied";
}

TEST(UpdateEngine, CancelStopsBeforeTheNextFileAndRunsNoLaterStep) {
    World w;
    w.recordCorvane();
    w.recordSentune();
    w.fullUpdate();
    w.oldInstallation();
    FileOps ops;
    Labels labels;
    UpdateEngine engine(w.update(), ops, &labels);
    // Set after the engine exists, because the hook calls back into it. cancel() thus arrives from
    // inside run(), while the first calibration file is being handled.
    labels.onChange = [&engine](const UpdateState &s) {
        if (s.lblPrompt == QStringLiteral("Sentune Kalibrierdateien : VLKF0007.TXT"))
            engine.cancel();
    };
    engine.run();
    const UpdateState &s = engine.state();
    EXPECT_TRUE(s.cancelled);
    EXPECT_FALSE(s.finished);
    // The file in hand is still finished and reported; the request takes effect before the next
    // one. So VLKF0007.TXT is new and vlkf3512.txt still old.
    EXPECT_EQ(s.files.size(), 1) << s.reportLines().join('\n').toStdString();
    EXPECT_EQ(w.get(QStringLiteral("sentune/KonsFak/VLKF0007.TXT")), QByteArray("cal 7 new\r\n"));
    EXPECT_EQ(w.get(QStringLiteral("sentune/KonsFak/vlkf3512.txt")), QByteArray("cal old"));
    EXPECT_EQ(w.get(QStringLiteral("corvane/corvane")), QByteArray("corvane old"));
    EXPECT_EQ(w.get(QStringLiteral("sentune/sentune")), QByteArray("sentune old"));
    EXPECT_FALSE(w.has(QStringLiteral("corvane/Upload")));
    // One of Sentune's two calibration files was copied, but a step that was broken off gets no
    // tick.
    EXPECT_EQ(ticks(s), (Ticks{false, false, false, false}));
    EXPECT_EQ(s.reportLines().last(), QStringLiteral("Update abgebrochen."));
}

// Window events run after every tenth calibration file.
TEST(UpdateEngine, EventsRunAfterEveryTenthCalibrationFile) {
    World w;
    w.recordCorvane();
    // The number is padded to four digits: 1 gives vlkf0001.txt, 11 gives vlkf0011.txt. Eleven
    // files are one more than a pause needs, so the test also shows that the rest after the tenth
    // brings no second pause.
    for (int i = 1; i <= 11; ++i)
        w.put(QStringLiteral("update/vlkf%1.txt").arg(i, 4, 10, QLatin1Char('0')), "c");
    struct Counter : UpdateListener {
        QStringList at;
        QString label;
        void stateChanged(const UpdateState &s) override { label = s.lblPrompt; }
        // letEventsRun gets no state, so the label last seen in stateChanged tells at which file
        // the pause came.
        void letEventsRun() override { at << label; }
    } counter;
    FileOps ops;
    UpdateEngine engine(w.update(), ops, &counter);
    engine.run();
    EXPECT_EQ(counter.at.count(QStringLiteral("Sentune Kalibrierdateien : vlkf0010.txt")), 1);
    // The filter fits the labels of both programs, so a second loop for Corvane would raise the
    // count to 2. Pauses under other labels are left out of the count.
    EXPECT_EQ(counter.at.filter(QStringLiteral("Kalibrierdateien : vlkf")).size(), 1)
        << "one calibration folder for both: one loop, one pause";
}
