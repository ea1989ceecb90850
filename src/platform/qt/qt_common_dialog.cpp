#include "platform/qt/qt_common_dialog.h"

#include "platform/qt/dialog_filter.h"

#include <QApplication>
#include <QFileDialog>

void QtCommonDialog::ShowSave()
{
    QFileDialog dialog(QApplication::activeWindow());
    // Qt's own dialog everywhere, so that the default extension and the filters behave the
    // same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultExt);
    // The description already lists its patterns; show it as it is written.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(toQtNameFilters(m_filter));
    if (!m_lastChosen.isEmpty())
        dialog.selectFile(m_lastChosen);

    m_fileName.clear();
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_fileName = dialog.selectedFiles().constFirst();
        m_lastChosen = m_fileName;
    }
}
