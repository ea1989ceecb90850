#pragma once

#include <QtGlobal>

// The most resident memory this process has held at once (VmHWM), in KiB; 0 when unknown.
qint64 peakResidentKiB();
// The resident memory now (VmRSS), in KiB; 0 when unknown.
qint64 residentKiB();
// Starts the peak afresh from what is resident now (Linux's clear_refs).
void resetPeakResident();
