#pragma once

#include "fakes.h"
#include "main_window/form1.h"
#include "platform/note/note_view.h"
#include "platform/wait/background_wait.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

// Makes the window's transfer, waiting as the window waits.
using InetMaker = std::function<std::unique_ptr<Inet>(std::shared_ptr<BackgroundWait>)>;
// Makes the window's file writer, waiting as the window waits.
using WriterMaker = std::function<std::unique_ptr<TextFileWriter>(std::shared_ptr<BackgroundWait>)>;

// A fresh Form1 over fakes, with the fakes and the parts at hand.
struct FormFixture {
    explicit FormFixture(const WriterMaker &makeWriter = nullptr,
                         const InetMaker &makeInet = nullptr, int delayMs = progressDelayMs);

    FakeInet *inet = nullptr; // null when the fixture was given a real transfer
    FakeCommonDialog *dialog = nullptr;
    FakeMessageBox *messages = nullptr;
    std::shared_ptr<BackgroundWait> wait;
    std::unique_ptr<Form1> window;

    QLineEdit *txtURLbox() const
    {
        return window->findChild<QLineEdit *>(QStringLiteral("txtURLbox"));
    }
    NoteView *txtNote() const { return window->findChild<NoteView *>(QStringLiteral("txtNote")); }
    QPushButton *Command1() const
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command1"));
    }
    QAction *action(const char *name) const
    {
        return window->findChild<QAction *>(QLatin1String(name));
    }
};
