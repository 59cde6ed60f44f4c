#pragma once
#include <QString>

class QWidget;

namespace sw {

// The save dialog and the folders it may start in. Tests answer it from a
// script.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // "" when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
    // The user's documents folder, whether it is there or not.
    virtual QString documentsFolder() const = 0;
    virtual QString homeFolder() const = 0;
};

class QtFileChooser final : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
    QString documentsFolder() const override;
    QString homeFolder() const override;
};

} // namespace sw
