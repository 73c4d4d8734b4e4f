#pragma once
// The GUI definition file ("Normal.dat"): where it lives, and loading and
// saving it safely.
//
// The file belongs to the user (the configuration folder). When the user has
// none, a read-only one installed beside the program is read (never
// written); when neither is there, the default interface is made and written
// to the user's file.
//
// A file is read into a scratch component and taken over only when it read
// cleanly. A damaged file (an unknown command class, truncation, a count or
// length past the data, a picture past the remaining bytes or over 1024
// pixels a side) is reported in a message, renamed aside to
// "Normal.dat.damaged-<time>" (an installed one is only skipped), and the
// default interface is used instead. Saving writes a temporary file and
// renames it over the old one; an interface past the file's limits is not
// written at all and the old file stays.

#include <string>

namespace orvane {

class TCadInterface;

struct TGuiFilePlaces {
    std::string User;      // read and written
    std::string Installed; // read only, when User does not exist
};

// The user's configuration folder and the program's folder.
TGuiFilePlaces DefaultGuiFilePlaces();

enum class TGuiSource { User, Installed, Default };

// What the program does at start: the user's file, else the installed one,
// else the default interface (then written to the user's file). The
// interface is built in every case; FileName is the user's file.
TGuiSource LoadStartupGUI(TCadInterface& gui, const TGuiFilePlaces& places);

// Reads FileName into a scratch component and takes it over. A missing file
// changes nothing (false). A damaged one: message, renamed aside unless
// ReadOnly, false, Gui unchanged.
bool LoadGUIFile(TCadInterface& gui, const std::string& fileName, bool readOnly = false);

// Writes the interface to FileName through a temporary file. False, with a
// message and the old file kept, when it cannot be written.
bool SaveGUIFile(const TCadInterface& gui, const std::string& fileName);

// The name a damaged file is renamed to: "<file>.damaged-<UTC time>", with
// a counter when that exists already.
std::string DamagedFileName(const std::string& fileName);

} // namespace orvane
