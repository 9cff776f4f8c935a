#include "app/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <pwd.h>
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
    // Without the browser's package the tree still has the editor's desktop entry.
    const QString desktopEntry = QStringLiteral(LARKSPIRE_DATADIR_FROM_BINDIR "/applications/" LARKSPIRE_APP_ID ".desktop");
    return !QFileInfo::exists(QDir(programFolder).filePath(ModuleFileName))
        && (QFileInfo::exists(installedModulePath(programFolder))
            || QFileInfo::exists(QDir::cleanPath(QDir(programFolder).filePath(desktopEntry))));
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
    if (configFolder.isEmpty())
        return {};
    return QDir(configFolder).filePath(name);
}

SettingsFiles SettingsFilesFor(const QString &programFolder, const QString &configFolder)
{
    const QString writePath = SettingsFilePath(programFolder, configFolder);
    const QString beside = QDir(programFolder).filePath(QStringLiteral("Settings.ini"));
    if (writePath != beside && !IsInstalledTree(programFolder) && QFileInfo::exists(beside)
        && (writePath.isEmpty() || !QFileInfo::exists(writePath)))
        return {beside, writePath};
    return {writePath, writePath};
}

QString UserConfigFolder()
{
    const QString name = QStringLiteral("larkspire-editor");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(config))
        return QDir(config).filePath(name);
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        // Started without an environment (by root's tools, a service): the
        // home folder of the password entry.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
        passwd entry {};
        passwd *found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
            && found->pw_dir)
            home = QFile::decodeName(found->pw_dir);
    }
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir(home).filePath(QStringLiteral(".config/") + name);
}

SettingsFiles DefaultSettingsFiles()
{
    return SettingsFilesFor(QCoreApplication::applicationDirPath(), UserConfigFolder());
}

} // namespace app
