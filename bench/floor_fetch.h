#pragma once

#include <QByteArray>

// The least a program can do to fetch a document: one blocking libcurl easy transfer into
// memory. Empty on failure.
QByteArray fetchWithBareCurl(const QByteArray &url);
