#pragma once

#include <QByteArray>
#include <QtGlobal>

// Made-up but typical documents of about the given size, the same on every run.

// HTML with short lines (LF line ends), mostly ASCII with some UTF-8 letters.
QByteArray multiLineHtml(qsizetype bytes);
// The same kind of markup without a single line break, as minified pages come.
QByteArray singleLineHtml(qsizetype bytes);
// Russian text in windows-1251, CR LF line ends.
QByteArray cyrillicHtml(qsizetype bytes);
// Japanese in Shift_JIS and Korean in EUC-KR, LF line ends, every sequence valid.
QByteArray japaneseHtml(qsizetype bytes);
QByteArray koreanHtml(qsizetype bytes);
