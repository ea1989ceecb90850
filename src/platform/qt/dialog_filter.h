#pragma once

#include <QStringList>

// Turns a "description|pattern;pattern|description|pattern" filter into Qt's name filters,
// one per file type, each "description (pattern pattern)".
QStringList toQtNameFilters(const QString &filter);
