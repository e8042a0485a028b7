// mdbread: writes the rows of one table of an Access (Jet) database file to
// standard output, for Corvane's import of a customer's measurement
// database. Reading a foreign file is left to this separate program so that
// a damaged file can bring down only this program, never Corvane.
//
//   mdbread FILE TABLE COLUMN...
//
// One line per row, ended by "\n", the asked columns in the asked order
// separated by "\t". Inside a field a tab, line feed, carriage return and
// backslash are written as "\t", "\n", "\r" and "\\"; Null (and an empty
// text, which the library does not tell apart from it) as "\N". Texts are
// UTF-8, dates "yyyy-MM-dd HH:mm:ss". Tables and columns are found by name,
// case not significant.
//
// Exit status: 0 all rows written; 1 wrong arguments; 2 the file is no
// readable Access database; 3 the table is missing; 4 a column is missing
// (its name on standard error); 5 the output could not be written; 6 the
// table holds fewer or more rows than its definition says (a damaged or
// cut-off file: libmdb ends a table quietly at a page it cannot read).
// glib first: mdbtools.h includes it inside its extern "C" block.
#include <glib.h>
#include <mdbtools.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

enum Ende { Gut = 0, Aufruf = 1, KeineDatenbank = 2, KeineTabelle = 3, KeineSpalte = 4,
            Ausgabe = 5, Unvollstaendig = 6 };

// The file starts like a Jet 3 or Jet 4 database or an ACCDB file and
// holds whole pages (2 KB for Jet 3, 4 KB for the later versions).
bool jetKopf(const char *pfad) {
    unsigned char kopf[32] = {};
    FILE *f = std::fopen(pfad, "rb");
    if (!f)
        return false;
    const size_t n = std::fread(kopf, 1, sizeof kopf, f);
    const bool ende = std::fseek(f, 0, SEEK_END) == 0;
    const long groesse = ende ? std::ftell(f) : -1;
    std::fclose(f);
    if (n < sizeof kopf || kopf[0] != 0 || kopf[1] != 1 || kopf[2] != 0 || kopf[3] != 0)
        return false;
    if (std::memcmp(kopf + 4, "Standard Jet DB", 16) != 0 &&
        std::memcmp(kopf + 4, "Standard ACE DB", 16) != 0)
        return false;
    const long seite = kopf[0x14] == 0 ? 2048 : 4096;
    return groesse > 0 && groesse % seite == 0;
}

void schreibeFeld(const char *text, int laenge) {
    if (laenge <= 0) {
        std::fputs("\\N", stdout);
        return;
    }
    for (int i = 0; i < laenge; ++i) {
        const char c = text[i];
        switch (c) {
        case '\t': std::fputs("\\t", stdout); break;
        case '\n': std::fputs("\\n", stdout); break;
        case '\r': std::fputs("\\r", stdout); break;
        case '\\': std::fputs("\\\\", stdout); break;
        default: std::fputc(c, stdout);
        }
    }
}

int spalte(MdbTableDef *tabelle, const char *name) {
    for (unsigned int i = 0; i < tabelle->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(tabelle->columns, i));
        if (g_ascii_strcasecmp(col->name, name) == 0)
            return int(i);
    }
    return -1;
}

int lies(MdbHandle *mdb, const char *tabellenname, int anzahl, char **namen) {
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return KeineDatenbank;
    MdbTableDef *tabelle =
        mdb_read_table_by_name(mdb, const_cast<gchar *>(tabellenname), MDB_TABLE);
    if (!tabelle)
        return KeineTabelle;
    if (!mdb_read_columns(tabelle)) {
        mdb_free_tabledef(tabelle);
        return KeineDatenbank;
    }
    std::vector<std::vector<char>> puffer(size_t(anzahl), std::vector<char>(MDB_BIND_SIZE + 1));
    std::vector<int> laengen(size_t(anzahl), 0);
    for (int k = 0; k < anzahl; ++k) {
        const int i = spalte(tabelle, namen[k]);
        if (i < 0) {
            std::fprintf(stderr, "%s\n", namen[k]);
            mdb_free_tabledef(tabelle);
            return KeineSpalte;
        }
        mdb_bind_column(tabelle, i + 1, puffer[size_t(k)].data(), &laengen[size_t(k)]);
    }
    mdb_rewind_table(tabelle);
    unsigned long zeilen = 0;
    while (mdb_fetch_row(tabelle)) {
        ++zeilen;
        for (int k = 0; k < anzahl; ++k) {
            if (k > 0)
                std::fputc('\t', stdout);
            const int n = std::min(laengen[size_t(k)], int(MDB_BIND_SIZE));
            schreibeFeld(puffer[size_t(k)].data(), n);
        }
        std::fputc('\n', stdout);
    }
    const bool vollstaendig = zeilen == tabelle->num_rows;
    mdb_free_tabledef(tabelle);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Ausgabe;
    return vollstaendig ? Gut : Unvollstaendig;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return Aufruf;
    // Jet 3 files hold no code page of their own; the customers' ones are
    // western European Windows files.
    setenv("MDB_JET3_CHARSET", "CP1252", 1);
    if (!jetKopf(argv[1]))
        return KeineDatenbank;
    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return KeineDatenbank;
    const int ende = lies(mdb, argv[2], argc - 3, argv + 3);
    mdb_close(mdb);
    return ende;
}
