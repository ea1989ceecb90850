#pragma once

#include <QString>

// The save-file dialog. The filter is a "description|pattern;pattern|..." list and the
// default extension is given without a dot.
class CommonDialog {
public:
    virtual ~CommonDialog() = default;

    virtual void setDefaultExt(const QString &extension) = 0;
    virtual void setFilter(const QString &filter) = 0;
    // Shows the dialog modally and returns when the user confirms or cancels.
    virtual void ShowSave() = 0;
    // The full path that the user confirmed, or empty after a cancel.
    virtual QString FileName() const = 0;
};
