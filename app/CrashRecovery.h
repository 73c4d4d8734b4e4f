#pragma once
// Keeps the user's work through a crash. Plug-ins run inside the program,
// so a plug-in verb that dereferences null or divides by zero ends it; on
// such a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) the
// handler first puts back the default action of each (a second fault ends
// the program at once), then writes every modified drawing to a recovery
// file in the recovery folder, and ends the program with the same signal.
// Everything it can is prepared ahead: the folder is open, the file names
// are made, the handler has a stack of its own; the files are written with
// write(2) and appear under their final name only once complete. The
// drawing is made into bytes by its own writer while the program is in an
// unknown state: best effort, as editors do.
//
// A recovery file "<id>.qvd" is a drawing file; beside it "<id>.name" holds
// the name the drawing had. At the next start each is offered in turn
// ("Orvane closed unexpectedly. Open the recovered drawing <name>?"): yes
// opens it (under its own name, as changed), no declines it; either way the
// recovery file goes. Once one is open, the others wait for the next start.

#include <string>
#include <vector>

namespace orvane {

class TQuarvel;

// Installs the handlers of the fatal signals, writing into Folder (made
// when missing). Called once by the program at its start; again, it only
// changes the folder.
void InstallCrashRecovery(const std::string& folder);
// Drawings whose changes a crash writes out (at most 16 at a time).
void KeepThroughCrash(TQuarvel* drawing);
void ForgetThroughCrash(TQuarvel* drawing);

// The recovery files of Folder ("<id>.qvd" with their "<id>.name"), in name
// order.
std::vector<std::string> RecoveryFiles(const std::string& folder);
// Offers each recovery file of Folder to open in Drawing, as above.
void OfferRecoveredDrawings(TQuarvel& drawing, const std::string& folder);

} // namespace orvane
