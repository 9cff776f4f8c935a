#pragma once

// Where the program finds its browser library and keeps its settings file
// and its state (the recovery records), whether it runs from a folder of its
// own (a build folder, a copy on a stick) or from an installed tree (bin/
// with the library in a private folder under lib/).

#include <QString>

namespace app {

// The browser library beside the executable, or else where an installed
// tree keeps it, relative to the executable's folder.
QString BrowserModulePath(const QString &programFolder);

// True when the executable runs from an installed tree: no browser library
// beside it, and one in the tree's private folder or the editor's desktop
// entry in the tree's data folder.
bool IsInstalledTree(const QString &programFolder);

// True when the program keeps its files beside the executable: it runs from
// a writable folder of its own, not from an installed tree.
bool IsPortableCopy(const QString &programFolder);

// A folder the user may create files in. A folder without any write
// permission counts as read-only even to root, as files do.
bool IsWritableFolder(const QString &folder);

// The settings file: beside the executable when the program runs from a
// writable folder of its own, else in `configFolder` (the user's
// configuration folder for this program); empty when that is needed but
// empty too.
QString SettingsFilePath(const QString &programFolder, const QString &configFolder);

struct SettingsFiles {
    // The file read at start.
    QString readPath;
    // The file written at exit; empty when there is none to write.
    QString writePath;
};

// SettingsFilePath to write. It is also the one read, except for a copy of
// the program in a folder it cannot write: while the configuration folder
// holds no settings yet, the Settings.ini beside the executable is read.
SettingsFiles SettingsFilesFor(const QString &programFolder, const QString &configFolder);

// The user's configuration folder for this program: in $XDG_CONFIG_HOME, else
// in ".config" of the home folder ($HOME, else the one of the user's password
// entry). Empty when there is no home folder.
QString UserConfigFolder();

// SettingsFilesFor the running executable and UserConfigFolder().
SettingsFiles DefaultSettingsFiles();

// The user's state folder for this program: in $XDG_STATE_HOME, else in
// ".local/state" of the home folder. Empty when there is no home folder.
QString UserStateFolder();

struct StateFolders {
    // Where the program keeps its state; empty when there is none.
    QString folder;
    // Where earlier versions kept the recovery records (the configuration
    // folder), read at start as well; empty when there is none apart.
    QString earlierFolder;
};

// The state folder: beside the executable when the program runs from a
// writable folder of its own, as its settings, else `userStateFolder`.
StateFolders StateFoldersFor(const QString &programFolder, const QString &configFolder, const QString &userStateFolder);

// StateFoldersFor the running executable, UserConfigFolder() and
// UserStateFolder().
StateFolders DefaultStateFolders();

// Makes `folder`, and the folders above it that are missing, readable by the
// user alone (0700); a folder there already is left as it is. Returns 0, or
// the error that kept a folder from being made.
int MakePrivateFolder(const QString &folder);

} // namespace app
