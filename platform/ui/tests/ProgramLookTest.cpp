// The programs' look as every program sets it at start (the test main does
// the same): Qt's standard buttons and dialogs speak German, and the
// application font is the face whose metrics the stored layouts' widths were
// made for.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/ui/ProgramLook.h"

namespace {

QString ohneKuerzel(QString text) {
    return text.remove(QLatin1Char('&'));
}

TEST(ProgramLook, StandardButtonsReadJaNeinAbbrechen) {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton knopf;
        const char *text;
    } faelle[] = {{QMessageBox::Yes, "Ja"},
                  {QMessageBox::No, "Nein"},
                  {QMessageBox::Cancel, "Abbrechen"}};
    for (const auto &f : faelle) {
        ASSERT_TRUE(box.button(f.knopf));
        EXPECT_EQ(ohneKuerzel(box.button(f.knopf)->text()), QString::fromLatin1(f.text));
    }

    // The input box's buttons as well.
    QInputDialog eingabe;
    eingabe.show();
    QStringList texte;
    for (QAbstractButton *b : eingabe.findChild<QDialogButtonBox *>()->buttons())
        texte << ohneKuerzel(b->text());
    texte.sort();
    EXPECT_EQ(texte, QStringList({"Abbrechen", "OK"}));
}

TEST(ProgramLook, ApplicationFontIsLiberationSansAtEightPoints) {
    const QFont f = QApplication::font();
    EXPECT_EQ(f.pointSize(), 8);
    // The face itself is installed and used, not a stand-in.
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(f, platform::programFont());
    // At 96 dpi a digit is 6 px wide, as in the dialog font the widths were
    // made for.
    EXPECT_EQ(QFontMetrics(f).horizontalAdvance(QStringLiteral("0")), 6);
}

}  // namespace
