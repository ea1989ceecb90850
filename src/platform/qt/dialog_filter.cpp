/*
 * Pairs each description with the semicolon-separated patterns after it, trims the patterns, and
 * drops pairs left with none.
 */
#include "platform/qt/dialog_filter.h"

QStringList toQtNameFilters(const QString &filter)
{
    const QStringList fields = filter.split(u'|');
    QStringList nameFilters;
    // For "A|*.txt; *.md|B" this gives "A (*.txt *.md)", and the unpaired "B" is skipped.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QStringList patterns = fields.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = pattern.trimmed();
        patterns.removeAll(QString());
        if (!patterns.isEmpty())
            nameFilters.append(
                QStringLiteral("%1 (%2)").arg(fields.at(i).trimmed(), patterns.join(u' ')));
    }
    return nameFilters;
}
