/*
 * Builds the main window from the designer form and the injected services, places it, and connects
 * the button and three menu actions. Each action goes through runCommand, which holds a command
 * span on the shared wait while the handler runs and reports failures through the message box.
 * Retrieve passes the URL box, the note view, strURL, the transfer, the message box and the wait
 * to retrieveDocument. Both saves pass the note, the dialog and the writer to saveNote with
 * different settings.
 */
#include "main_window/form1.h"

#include "ui_form1.h"

#include "main_window/unhandled_failures.h"
#include "main_window/window_placement.h"
#include "platform/wait/background_wait.h"
#include "retrieve/retrieve_command.h"
#include "save/save_commands.h"

Form1::Form1(Form1Services services, QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::Form1>())
    , m_wait(std::move(services.wait))
    , Inet1(std::move(services.inet))
    , CommonDialog1(std::move(services.commonDialog))
    , m_messageBox(std::move(services.messageBox))
    , m_fileWriter(std::move(services.fileWriter))
{
    ui->setupUi(this);

    // The stored size and position are the client area's; the menu bar sits above it.
    const int menuHeight = menuBar()->sizeHint().height();
    const QPoint clientArea = property("clientAreaPosition").toPoint();
    // For example, a stored point at y 120 with a 22 px menu bar moves the frame to y 98 and makes
    // it 22 px taller.
    setGeometry(clientArea.x(), clientArea.y() - menuHeight, width(), height() + menuHeight);
    // Runs after the adjustment, so the corrected rectangle is the one kept on screen.
    keepOnScreen(*this);
    ui->txtNote->setFocus();

    connect(ui->Command1, &QPushButton::clicked, this,
            [this] { runCommand(&Form1::Command1_Click); });
    connect(ui->mnuItemHTML, &QAction::triggered, this,
            [this] { runCommand(&Form1::mnuItemHTML_Click); });
    connect(ui->mnuItemSave, &QAction::triggered, this,
            [this] { runCommand(&Form1::mnuItemSave_Click); });
    connect(ui->mnuItemExit, &QAction::triggered, this,
            [this] { runCommand(&Form1::mnuItemExit_Click); });
}

Form1::~Form1() = default;

void Form1::runCommand(void (Form1::*handler)())
{
    // The span lasts until the handler returns, failures included, since reportUnhandledFailures
    // runs inside it.
    const BackgroundWait::CommandSpan span(*m_wait);
    reportUnhandledFailures(*m_messageBox, [this, handler] { (this->*handler)(); });
}

void Form1::Command1_Click()
{
    retrieveDocument({*ui->txtURLbox, *ui->txtNote, strURL, *Inet1, *m_messageBox, *m_wait});
}

void Form1::mnuItemHTML_Click()
{
    saveNote({*ui->txtNote, *CommonDialog1, *m_fileWriter}, htmlSaveSettings());
}

void Form1::mnuItemSave_Click()
{
    saveNote({*ui->txtNote, *CommonDialog1, *m_fileWriter}, textSaveSettings());
}

void Form1::mnuItemExit_Click()
{
    close();
}
