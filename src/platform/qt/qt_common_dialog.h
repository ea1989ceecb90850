#pragma once

#include "platform/common_dialog.h"

// The save dialog over Qt's own file dialog. It remembers the last name chosen and opens on
// it; a cancel leaves FileName empty so that nothing is written.
class QtCommonDialog : public CommonDialog {
public:
    void setDefaultExt(const QString &extension) override { m_defaultExt = extension; }
    void setFilter(const QString &filter) override { m_filter = filter; }
    void ShowSave() override;
    QString FileName() const override { return m_fileName; }

private:
    QString m_defaultExt;
    QString m_filter;
    QString m_fileName;
    QString m_lastChosen;
};
