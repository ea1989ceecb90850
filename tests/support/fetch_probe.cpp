#include "platform/base/failure.h"
#include "platform/transfer/curl_library.h"
#include "platform/transfer/curl_transfer.h"

#include <QCoreApplication>

#include <cstdio>

// Fetches the address in its argument as the program does, in a process whose environment (its
// desktop, its home and so its settings) the test chose, and prints "fetched: <body>" or
// "failed: <description>".
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const CurlLibrary curl;
    QByteArray printed;
    try {
        CurlTransfer transfer(QString::fromUtf8(argv[1]), TransferLimits());
        transfer.perform();
        printed = "fetched: " + transfer.takeBody();
    } catch (const Failure &failure) {
        printed = "failed: " + failure.description().toUtf8();
    }
    std::fputs((printed + '\n').constData(), stdout);
    return 0;
}
