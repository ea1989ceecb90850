#pragma once

#include <QString>
#include <QtGlobal>

// A byte count as people read it: "512 bytes", "1.5 KiB", "256 MiB".
QString byteCountText(qint64 bytes);
