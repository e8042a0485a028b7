/*
 * Fills a column's value list with stored values and the text or picture key that goes with them.
 * The items land in the column in the order written here, and the small makers decide whether a
 * value is kept as a 16-bit number or as text. The switches set afterwards tell the table how to
 * use the list; those not named keep what the column already holds. Items are appended, so two of
 * these routines run on one column would leave both lists in it.
 */
#include "views/engine/ValueItems.h"

#include <initializer_list>

namespace views {

namespace {

struct Eintrag {
    QVariant value;
    QString text;
    QString picture;
};

void add(ColumnDef &col, std::initializer_list<Eintrag> items) {
    for (const Eintrag &e : items)
        col.values.items.push_back({e.value, e.text, e.picture});
}

// The cast fixes the variant's type at qint16; a plain int would give it another type id.
QVariant flag(int v) {
    return QVariant::fromValue<qint16>(static_cast<qint16>(v));
}

Eintrag bild(const char *value, const char *picture) {
    return {QString::fromLatin1(value), QString(), QString::fromLatin1(picture)};
}

Eintrag text(const char *value, const char *shown) {
    return {QString::fromLatin1(value), QString::fromUtf8(shown), QString()};
}

}  // namespace

void SetValueItems_Check(ColumnDef &col) {
    add(col, {{flag(-1), QString(), QStringLiteral("ChkOn")},
              {flag(0), QString(), QStringLiteral("ChkOff")}});
    col.values.translate = true;
    col.values.cycleOnClick = true;
}

void SetValueItems_CheckB(ColumnDef &col) {
    add(col, {{flag(-1), QString(), QStringLiteral("ChkOnB")},
              {flag(0), QString(), QStringLiteral("ChkOffB")}});
    col.values.translate = true;
}

void SetValueItems_Netz(ColumnDef &col) {
    add(col, {{flag(0), QString(), QString()}, {flag(-1), QString(), QStringLiteral("Netz")}});
    col.values.translate = true;
    col.values.cycleOnClick = true;
}

void SetValueItems_Abschnitt(ColumnDef &col) {
    add(col, {text("", ""), text("1", "U"), text("2", "S"), text("3", "N")});
    col.values.translate = true;
    col.values.cycleOnClick = true;
}

void SetValueItems_Prioritaet(ColumnDef &col) {
    // The texts are empty and translate is not set, so the entries serve as the steps of a click.
    add(col, {text("", ""), text("1", ""), text("2", ""), text("3", "")});
    col.values.cycleOnClick = true;
}

void SetValueItems_GrenzRichtung(ColumnDef &col) {
    add(col, {bild("0", "ChkOff"), bild("1", "ChkUp"), bild("2", "ChkDn")});
    col.values.translate = true;
    col.values.cycleOnClick = true;
    col.alignment = Zentriert;
}

void SetValueItems_Messbereich(ColumnDef &col) {
    add(col, {text("", ""), text("0", ""), text("1", "  1 V "), text("2", " 10 V "),
              text("3", "200 V ")});
    col.values.translate = true;
}

void SetValueItems_Schutzkriterium(ColumnDef &col) {
    // The stored value is the magnitude without its sign: 850 is kept, "-850 mV" is shown.
    add(col, {text("", ""), text("300", "-300 mV"), text("750", "-750 mV"), text("850", "-850 mV"),
              text("900", "-900 mV"), text("950", "-950 mV")});
    col.values.translate = true;
    col.values.dropDown = true;
}

void SetValueItems_Taktmodus(ColumnDef &col) {
    add(col, {text("", ""), text("0", ""), text("1", "Mess"), text("2", "Dauer"),
              text("3", "Offen"), text("4", "Dauer NA")});
    col.values.translate = true;
}

void SetValueItems_Mittelwert(ColumnDef &col) {
    add(col, {text("0", ""), bild("1", "ChkOn"), bild("2", "ChkOn"), bild("4", "ChkOn"),
              bild("8", "ChkOn")});
    col.values.translate = true;
    col.values.annotatePicture = true;
}

void SetValueItems_TypSymbol(ColumnDef &col) {
    // A click follows the list order, not the numbers: 2 leads to 4, and 7 leads to 3.
    add(col,
        {text("0", ""), bild("1", "Kartex"), bild("2", "VL"), bild("4", "TP"), bild("6", "TP_VL"),
         bild("7", "TP_VLL"), bild("3", "LA"), bild("5", "LA_VL"), bild("8", "LA_VLL")});
    col.values.translate = true;
    col.values.cycleOnClick = true;
    col.alignment = Zentriert;
}

}  // namespace views
