/*
 * Answers the file chooser from Qt's own save dialog and standard folders; an empty name means the
 * user cancelled, and the documents folder is returned without a check.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace sw {

QString QtFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                    const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString QtFileChooser::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString QtFileChooser::homeFolder() const { return QDir::homePath(); }

} // namespace sw
