#include "app/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

const QString ModuleFileName = QStringLiteral("liblarkspire-browser.so");

QString installedModulePath(const QString &programFolder)
{
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(LARKSPIRE_MODULEDIR_FROM_BINDIR "/")
                                                        + ModuleFileName));
}

} // namespace

QString BrowserModulePath(const QString &programFolder)
{
    return IsInstalledTree(programFolder) ? installedModulePath(programFolder)
                                          : QDir(programFolder).filePath(ModuleFileName);
}

bool IsInstalledTree(const QString &programFolder)
{
    return !QFileInfo::exists(QDir(programFolder).filePath(ModuleFileName))
        && QFileInfo::exists(installedModulePath(programFolder));
}

bool IsWritableFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK) == 0;
}

QString SettingsFilePath(const QString &programFolder, const QString &configFolder)
{
    const QString name = QStringLiteral("Settings.ini");
    if (!IsInstalledTree(programFolder) && IsWritableFolder(programFolder))
        return QDir(programFolder).filePath(name);
    return QDir(configFolder).filePath(name);
}

} // namespace app
