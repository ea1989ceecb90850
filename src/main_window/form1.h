#pragma once

#include "platform/common_dialog.h"
#include "platform/inet.h"
#include "platform/message_box.h"
#include "platform/text_file_writer.h"

#include <QMainWindow>
#include <QString>
#include <memory>

class BackgroundWait;

namespace Ui {
class Form1;
}

// The services that the window's commands use; the real ones come from main(), tests pass
// fakes.
struct Form1Services {
    // How the window waits for work on a thread of its own; the transfer, the note box and the
    // file writer share it, so a command's waits share one progress dialog.
    std::shared_ptr<BackgroundWait> wait;
    std::unique_ptr<Inet> inet;
    std::unique_ptr<CommonDialog> commonDialog;
    std::unique_ptr<MessageBox> messageBox;
    std::unique_ptr<TextFileWriter> fileWriter;
};

// The program's one window. It owns every part, routes the four commands to their handlers,
// and its closing ends the program.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(Form1Services services, QWidget *parent = nullptr);
    ~Form1() override;

    // The URL that the last Retrieve took.
    const QString &lastURL() const { return strURL; }

private slots:
    void Command1_Click();
    void mnuItemHTML_Click();
    void mnuItemSave_Click();
    void mnuItemExit_Click();

private:
    void runCommand(void (Form1::*handler)());

    std::unique_ptr<Ui::Form1> ui;
    std::shared_ptr<BackgroundWait> m_wait;
    std::unique_ptr<Inet> Inet1;
    std::unique_ptr<CommonDialog> CommonDialog1;
    std::unique_ptr<MessageBox> m_messageBox;
    std::unique_ptr<TextFileWriter> m_fileWriter;
    QString strURL;
};
