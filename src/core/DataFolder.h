#pragma once

#include <QString>

// Where the files the program writes live (its settings file and the documents it saves): the
// executable's folder while the user may write there (a copied folder, the build), else the
// user's own folder under the XDG data home, named after the executable ("mirvaklon"), as for an
// installed program in /usr/lib. The read-only files (help, index.html, plugins/) stay beside
// the executable either way.
namespace DataFolder {

struct Inputs {
    QString executableFolder;   // with a trailing separator
    QString executableBaseName;   // "mirvaklon"
    bool executableFolderWritable = false;
    QString xdgDataHome;   // $XDG_DATA_HOME as set, maybe empty or relative
    QString home;   // the user's home folder
};

// The folder, with a trailing separator. A relative or empty XDG_DATA_HOME counts as unset, as the
// XDG base directory rules say: then ~/.local/share.
QString choose(const Inputs &inputs);

}   // namespace DataFolder

// The running program's data folder (DataFolder::choose); when it is not the executable's folder,
// it is made (mode 0700) on the way. Worked out at every call.
QString dataFolder();
