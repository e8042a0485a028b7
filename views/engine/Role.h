/*
 * Defines the table's special columns once, as a macro list, and derives from it whatever must
 * agree on their order. CORVANE_VIEW_ROLES calls the macro passed to it once per name; here that
 * yields the enumerators of Role, and in roleName() the matching strings, so an entry's position
 * in the list is both its enum value and its index into the name table. The list macro stays
 * defined for includers, since the name table needs it, while the small helper macros are
 * undefined right after use. A column index is a separate number from a role's value, and
 * kNoColumn lies below every valid index.
 */
#pragma once
// The special columns the table's event logic recognises. A view names the
// column index of each special column it has; a role the shown view did not
// name matches no column (its index is -1).
#include <QString>

namespace views {

// One role per column-index variable of the table (GridCol_<name>), plus the
// hidden helper columns of the mask data view that the edit checks reach.
#define CORVANE_VIEW_ROLES(X)                                                                      \
    X(Datum)                                                                                       \
    X(Sensor)                                                                                      \
    X(Nummer)                                                                                      \
    X(Meter)                                                                                       \
    X(Typ)                                                                                         \
    X(Sym)                                                                                         \
    X(Ort)                                                                                         \
    X(Ort2)                                                                                        \
    X(DN)                                                                                          \
    X(Section)                                                                                     \
    X(Priority)                                                                                    \
    X(RRohr)                                                                                       \
    X(LKS)                                                                                         \
    X(VD)                                                                                          \
    X(Skrit)                                                                                       \
    X(Kartexfile)                                                                                  \
    X(AnzahlMP)                                                                                    \
    X(AnzahlLA)                                                                                    \
    X(AnzahlDFU)                                                                                   \
    X(Beschreibung)                                                                                \
    X(Symbol)                                                                                      \
    X(Kan1F)                                                                                       \
    X(Kan2F)                                                                                       \
    X(MikF)                                                                                        \
    X(Kan1K)                                                                                       \
    X(Kan2K)                                                                                       \
    X(MikK)                                                                                        \
    X(Korrosion)                                                                                   \
    X(Restdicke)                                                                                   \
    X(Kan1E_GUD)                                                                                   \
    X(Kan1A_GUD)                                                                                   \
    X(Kan1AC_GUD)                                                                                  \
    X(Kan2E_GUD)                                                                                   \
    X(Kan2A_GUD)                                                                                   \
    X(StromE_GUD)                                                                                  \
    X(StromA_GUD)                                                                                  \
    X(Kan1E)                                                                                       \
    X(Kan1A)                                                                                       \
    X(Kan1AC)                                                                                      \
    X(Kan2E)                                                                                       \
    X(Kan2A)                                                                                       \
    X(Kan2AC)                                                                                      \
    X(StromE)                                                                                      \
    X(StromA)                                                                                      \
    X(StromD)                                                                                      \
    X(MikE)                                                                                        \
    X(MikA)                                                                                        \
    X(MikD)                                                                                        \
    X(MikZ)                                                                                        \
    X(Res)                                                                                         \
    X(MessTyp)                                                                                     \
    X(Watchdog)                                                                                    \
    X(Bereich)                                                                                     \
    X(Schutzobjekt)                                                                                \
    X(Netz)                                                                                        \
    X(DX)                                                                                          \
    X(NetzSoll)                                                                                    \
    X(Ziel1)                                                                                       \
    X(Ziel2)                                                                                       \
    X(Ziel3)                                                                                       \
    X(FunkOK)                                                                                      \
    X(FunkKO)                                                                                      \
    X(DCFOK)                                                                                       \
    X(DCFKO)                                                                                       \
    X(DCFDiffMax)                                                                                  \
    X(DCFDiffMin)                                                                                  \
    X(Batterie)                                                                                    \
    X(Temperatur)                                                                                  \
    X(Verbrauch)                                                                                   \
    X(Takt)                                                                                        \
    X(PgmDatum)                                                                                    \
    X(TaktEin)                                                                                     \
    X(MZeit1)                                                                                      \
    X(MZeit2)                                                                                      \
    X(MZeit3)                                                                                      \
    X(MZeit4)                                                                                      \
    X(FZeit1)                                                                                      \
    X(FZeit2)                                                                                      \
    X(FZeit3)                                                                                      \
    X(FZeit4)                                                                                      \
    X(Diagnose)                                                                                    \
    X(Werktag)                                                                                     \
    X(SMSSparen)                                                                                   \
    X(NA)                                                                                          \
    X(RegAktiv)                                                                                    \
    X(RegSend)                                                                                     \
    X(RegStart)                                                                                    \
    X(DX_bIsDefB)                                                                                  \
    /* Mask data view (3): the hidden Serial column that belongs to the   */                       \
    /* sensor column, the hidden add-on channel flag DX_B and the hidden   */                      \
    /* doubled-sensor flag VD_X (GridCol_VD of that view).                 */                      \
    X(SerialHidden)                                                                                \
    X(DX_B)                                                                                        \
    X(VD_X)

// The values run from 0 without gaps in list order: Datum is 0, Sensor 1, Nummer 2. Inserting or
// moving an entry renumbers those after it, so a role's number holds only for code built with the
// same list; a new entry directly before Nummer would make Nummer 3. The scoped enum does not
// convert to int by itself, which keeps a role from being passed as a column index by mistake;
// using one as an array index takes an explicit cast, as in roleName(). Int as the underlying type
// lets that cast keep any value, even one outside the list, so a range check can still see it.
enum class Role : int {
#define CORVANE_ROLE_ENUM(n) n,
    // Each entry expands to its name and a comma, so the last one leads straight into Count, which
    // must stay behind the list to equal its length. Two equal entries, or one called Count, would
    // not compile as enumerators. Every line of the list but its last needs the trailing
    // backslash, and a remark inside it has to be a block comment: the lines are joined before
    // comments are removed, so a line comment would swallow all entries after it. An entry that an
    // earlier header defines as a macro would be replaced here, but not in the name table, which
    // turns the entry into a string as written.
    CORVANE_VIEW_ROLES(CORVANE_ROLE_ENUM)
#undef CORVANE_ROLE_ENUM
    Count
};

// Number of real roles, which makes 0 to kRoleCount - 1 the valid range; Count itself is no role
// and has no name. It follows the list by itself: one more entry raises Count, and with it this
// bound, by one. An array with one element per role can take its size from here and be indexed by
// the cast role. The name table has exactly this many strings because it expands the same list, so
// the range check in roleName() rests on this value: Role::Count casts to kRoleCount, fails the
// test and gives a null string instead of a read past the last name.
inline constexpr int kRoleCount = static_cast<int>(Role::Count);

// The column index of a role the view did not name.
inline constexpr int kNoColumn = -1;

// "GridCol_Nummer" for Role::Nummer; "GridCol_SerialHidden" etc. for the
// helper roles.
QString roleName(Role r);

}  // namespace views
