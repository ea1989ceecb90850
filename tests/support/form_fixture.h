#pragma once

#include "fakes.h"
#include "main_window/form1.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

// A fresh Form1 over fakes, with the fakes and the parts at hand.
struct FormFixture {
    explicit FormFixture(std::unique_ptr<TextFileWriter> writer = nullptr,
                         std::unique_ptr<Inet> realInet = nullptr);

    FakeInet *inet = nullptr; // null when the fixture was given a real transfer
    FakeCommonDialog *dialog = nullptr;
    FakeMessageBox *messages = nullptr;
    std::unique_ptr<Form1> window;

    QLineEdit *txtURLbox() const
    {
        return window->findChild<QLineEdit *>(QStringLiteral("txtURLbox"));
    }
    QPlainTextEdit *txtNote() const
    {
        return window->findChild<QPlainTextEdit *>(QStringLiteral("txtNote"));
    }
    QPushButton *Command1() const
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command1"));
    }
    QAction *action(const char *name) const
    {
        return window->findChild<QAction *>(QLatin1String(name));
    }
};
