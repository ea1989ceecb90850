#pragma once

#include "main_window/form1.h"
#include "platform/transfer/curl_library.h"

#include <QApplication>

#include <memory>

// The program as it starts: libcurl's global state, the application with its identity, and
// the window with the real services, shown.
class Program {
public:
    Program(int &argc, char **argv);
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    Form1 &window() { return *m_window; }

private:
    // libcurl first: it must be set up before any thread starts.
    CurlLibrary m_curl;
    QApplication m_application;
    std::unique_ptr<Form1> m_window;
};
