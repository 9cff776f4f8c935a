#include "app/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

const QString ModuleFileName = QStringLiteral("liblarkspire-browser.so");
const QString ProgramName = QStringLiteral("larkspire-editor");

QString installedModulePath(const QString &programFolder)
{
    return QDir::cleanPath(
        QDir(programFolder).filePath(QStringLiteral(LARKSPIRE_MODULEDIR_FROM_BINDIR "/") + ModuleFileName));
}

// $HOME, else the home folder of the user's password entry; empty when
// neither is an absolute path.
QString homeFolder()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        // Started without an environment (by root's tools, a service): the
        // home folder of the password entry.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
        passwd entry{};
        passwd *found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = QFile::decodeName(found->pw_dir);
    }
    return QDir::isAbsolutePath(home) ? home : QString();
}

// This program's folder in the base folder `variable` names when it is an
// absolute path (a relative one is ignored), else in `inHome` of the home
// folder.
QString baseFolder(const char *variable, const QString &inHome)
{
    const QString base = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(base))
        return QDir(base).filePath(ProgramName);
    const QString home = homeFolder();
    if (home.isEmpty())
        return {};
    return QDir(home).filePath(inHome + QLatin1Char('/') + ProgramName);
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
    const QString desktopEntry = QStringLiteral(LARKSPIRE_DATADIR_FROM_BINDIR "/applications/" LARKSPIRE_APP_ID
                                                                              ".desktop");
    return !QFileInfo::exists(QDir(programFolder).filePath(ModuleFileName))
        && (QFileInfo::exists(installedModulePath(programFolder))
            || QFileInfo::exists(QDir::cleanPath(QDir(programFolder).filePath(desktopEntry))));
}

bool IsPortableCopy(const QString &programFolder)
{
    return !IsInstalledTree(programFolder) && IsWritableFolder(programFolder);
}

bool IsWritableFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    // For root, access() succeeds whatever the mode, so the write bits are tested too: a folder of
    // mode 0555 is refused even then.
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK) == 0;
}

QString SettingsFilePath(const QString &programFolder, const QString &configFolder)
{
    const QString name = QStringLiteral("Settings.ini");
    if (IsPortableCopy(programFolder))
        return QDir(programFolder).filePath(name);
    if (configFolder.isEmpty())
        return {};
    return QDir(configFolder).filePath(name);
}

SettingsFiles SettingsFilesFor(const QString &programFolder, const QString &configFolder)
{
    const QString writePath = SettingsFilePath(programFolder, configFolder);
    const QString beside = QDir(programFolder).filePath(QStringLiteral("Settings.ini"));
    // Settings beside the program that cannot be written there are read until the file in the
    // configuration folder exists; after that, both paths name the latter.
    if (writePath != beside && !IsInstalledTree(programFolder) && QFileInfo::exists(beside)
        && (writePath.isEmpty() || !QFileInfo::exists(writePath)))
        return {beside, writePath};
    return {writePath, writePath};
}

QString UserConfigFolder()
{
    // Qt's location where it agrees with the base-folder rule: Qt takes a
    // relative $XDG_CONFIG_HOME as it is, which the rule ignores, and the
    // root folder for a missing $HOME, where the rule asks the password entry.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(config) || (config.isEmpty() && QDir::isAbsolutePath(qEnvironmentVariable("HOME"))))
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(ProgramName);
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

SettingsFiles DefaultSettingsFiles()
{
    return SettingsFilesFor(QCoreApplication::applicationDirPath(), UserConfigFolder());
}

QString UserStateFolder()
{
    // Qt has no state location.
    return baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

StateFolders StateFoldersFor(const QString &programFolder, const QString &configFolder, const QString &userStateFolder)
{
    if (IsPortableCopy(programFolder))
        return {QDir::cleanPath(programFolder), {}};
    return {userStateFolder, configFolder == userStateFolder ? QString() : configFolder};
}

StateFolders DefaultStateFolders()
{
    return StateFoldersFor(QCoreApplication::applicationDirPath(), UserConfigFolder(), UserStateFolder());
}

int MakePrivateFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QString parent = QFileInfo(path).path();
    if (parent != path) {
        if (const int error = MakePrivateFolder(parent))
            return error;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace app
