/*
 * Implements the parts of a view definition that need work: reading late list items, computing
 * date values at run time, rewriting named placeholders and adding columns. positional() takes
 * each bound value through current(), so relative dates are worked out afresh whenever the SQL is
 * prepared.
 */
#include "views/engine/ViewDef.h"

#include "platform/Clock.h"

namespace views {

const std::vector<ValueItem> &SpaeteEintraege::items() {
    if (m_lesen) {
        // The reader is dropped only after it has returned; this marks the list as read and frees
        // what the reader captured. Value lists copied from one another share this object and so
        // the single read.
        m_items = m_lesen();
        m_lesen = nullptr;
    }
    return m_items;
}

std::vector<ValueItem> ValueList::alle() const {
    std::vector<ValueItem> a = items;
    if (spaeter) {
        const std::vector<ValueItem> &s = spaeter->items();
        a.insert(a.end(), s.begin(), s.end());
    }
    return a;
}

QVariant BoundValue::current() const {
    if (!todayMinusDays)
        return value;
    // With 7 days, the 10th of a month gives the 3rd at midnight.
    const QDate tag = platform::today().addDays(-*todayMinusDays);
    return tag.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString SqlDef::positional(QVariantList *ordered, QStringList *missing) const {
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    int i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = text.at(i);
        // Quoted texts and identifiers are copied as they stand.
        QChar close;
        if (c == QLatin1Char('\''))
            close = QLatin1Char('\'');
        else if (c == QLatin1Char('"'))
            close = QLatin1Char('"');
        else if (c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            int j = text.indexOf(close, i + 1);
            // An unclosed quote or bracket copies the rest of the text. A doubled quote, as in
            // 'a''b', is copied as two adjacent literals.
            j = j < 0 ? n : j + 1;
            out += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isNameStart(text.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNameChar(text.at(j)))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            const BoundValue *found = nullptr;
            for (const BoundValue &b : values)
                if (b.name.compare(name, Qt::CaseInsensitive) == 0) {
                    found = &b;
                    break;
                }
            // A name without a value still binds a null variant, so the values stay in step with
            // the question marks.
            if (ordered)
                ordered->append(found ? found->current() : QVariant());
            if (!found && missing && !missing->contains(name))
                missing->append(name);
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Giving a role that is already set moves it to the new column.
int ViewDef::addColumn(const ColumnDef &c, std::optional<Role> r) {
    columns.push_back(c);
    const int index = static_cast<int>(columns.size()) - 1;
    if (r)
        setRole(*r, index);
    return index;
}

}  // namespace views
