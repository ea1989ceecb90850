#pragma once

#include <QtGlobal>

// The most resident memory this process has held at once (VmHWM), in KiB; 0 when unknown.
qint64 peakResidentKiB();
