// Every DWG file of the real-file corpus through the DWG reader, each in a
// child process with a limit on its processor time and memory: none may
// crash or hang, the versions the reader does not take are refused with
// their messages, every R11 to R2004 file loads, and per kind the entities
// in the drawing (model and paper space, attributes in their inserts) are
// those an independent reader lists (peer-reading.md beside the files),
// but for the differences named in the table below.

#include "plugins/cadimport/DwgObjects.h"
#include "plugins/cadimport/DwgReader.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"
#include "tests/cadimport/DwgTestSupport.h"
#include "tests/support/NeedsOutside.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace orvane::cad {
namespace {

namespace fs = std::filesystem;
using TCounts = std::map<std::string, int>;

// The kinds the reader makes entities of. The peer's two kinds of old-style
// polyline are one here: the model does not tell 2-D from 3-D ones.
const std::set<std::string> ReadKinds = {"3DFACE",     "ARC",   "ATTDEF",  "ATTRIB",   "CIRCLE", "DIMENSION",
                                         "ELLIPSE",    "HATCH", "IMAGE",   "INSERT",   "LEADER", "LINE",
                                         "LWPOLYLINE", "MTEXT", "POINT",   "POLYLINE", "SOLID",  "SPLINE",
                                         "TEXT",       "TRACE", "VIEWPORT"};

std::string PeerKind(const std::string& kind)
{
    return kind == "POLYLINE2D" || kind == "POLYLINE3D" ? "POLYLINE" : kind;
}

// What the independent reader lists: file name -> version and counts.
struct TPeerRow {
    std::string Version;
    TCounts Counts;
};

std::map<std::string, TPeerRow> ReadPeerTable(const fs::path& file)
{
    std::map<std::string, TPeerRow> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '|');) {
            const size_t a = cell.find_first_not_of(' ');
            const size_t b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? std::string() : cell.substr(a, b - a + 1));
        }
        // "", file, version, counts
        if (cells.size() < 4 || cells[1].size() < 5 || cells[1].substr(cells[1].size() - 4) != ".dwg")
            continue;
        TPeerRow& row = rows[cells[1]];
        row.Version = cells[2];
        std::stringstream list(cells[3]);
        for (std::string item; std::getline(list, item, ',');) {
            const size_t colon = item.find(':');
            if (colon == std::string::npos)
                continue;
            const size_t a = item.find_first_not_of(' ');
            const std::string kind = PeerKind(item.substr(a, colon - a));
            if (ReadKinds.count(kind))
                row.Counts[kind] += std::stoi(item.substr(colon + 1));
        }
    }
    return rows;
}

// The entities of the drawing per kind, as the peer counts them: those of
// the model and of every paper space (the layouts' blocks among them), and
// the attributes of their inserts.
void CountKinds(const TGroup& group, TCounts& counts)
{
    for (TEntity* e : group.Children) {
        std::string kind = e->ClassRecordName();
        if (kind == "IMAGEENT")
            kind = "IMAGE";
        // Light-weight polylines keep their vertices without child records.
        if (auto* p = dynamic_cast<TDwgPolyline*>(e); p && !p->HasChildren)
            kind = "LWPOLYLINE";
        if (auto* insert = dynamic_cast<TInsert*>(e))
            for (TEntity* a : insert->Attribs)
                ++counts[a->ClassRecordName()];
        if (ReadKinds.count(kind))
            ++counts[kind];
    }
}

TCounts CountKinds(TConverter& c)
{
    TCounts counts;
    CountKinds(*c.EntitiesSection(), counts);
    for (TEntity* e : c.BlocksSection()->Children)
        if (auto* block = dynamic_cast<TBlock*>(e);
            block && UpperAscii(block->BlockName).rfind("*PAPER_SPACE", 0) == 0)
            CountKinds(*block, counts);
    return counts;
}

std::string Listed(const TCounts& counts)
{
    std::string text;
    for (const auto& [kind, n] : counts)
        text += (text.empty() ? "" : ", ") + kind + ":" + std::to_string(n);
    return text;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// How one file's load ended.
struct TOutcome {
    enum { Loaded, Refused, Failed, Killed } How = Failed;
    std::string Message; // the error, or the note of what was not read
    TCounts Counts;
};

// Loads File in a child process: at most a minute of processor time and,
// outside the sanitizer builds (whose shadow memory takes terabytes of
// address space), 4 GB of memory.
TOutcome LoadInChild(const fs::path& file)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rlimit cpu{60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        if (!UnderAddressSanitizer) {
            rlimit memory{4ull << 30, 4ull << 30};
            setrlimit(RLIMIT_AS, &memory);
        }
        std::ostringstream out;
        try {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            TDwgConverterRef c(new TDwgConverter);
            LoadDwg(*c, bytes);
            out << "loaded\n" << UnreadObjectsNote(c->UnreadObjects) << "\n";
            for (const auto& [kind, n] : CountKinds(*c))
                out << kind << " " << n << "\n";
        } catch (const EdwgError& e) {
            out << "refused\n" << e.what() << "\n";
        } catch (const std::exception& e) {
            out << "failed\n" << e.what() << "\n";
        }
        const std::string text = out.str();
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = write(fds[1], text.data() + at, text.size() - at);
            if (n <= 0)
                break;
            at += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    // A child that neither ends nor writes within two minutes is hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    TOutcome outcome;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.How = TOutcome::Killed;
        outcome.Message = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit";
        return outcome;
    }
    std::istringstream in(text);
    std::string how;
    std::getline(in, how);
    std::getline(in, outcome.Message);
    outcome.How = how == "loaded"    ? TOutcome::Loaded
                  : how == "refused" ? TOutcome::Refused
                                     : TOutcome::Failed;
    for (std::string kind; in >> kind;) {
        int n = 0;
        in >> n;
        outcome.Counts[kind] = n;
    }
    return outcome;
}

// Where the drawing holds another number of a kind than the peer lists,
// and why.
struct TKnownDifference {
    const char* File;
    const char* Kind;
    int Ours;
    const char* Why;
};

const char* const ErasedRecords =
    "the peer also lists the file's two erased records (a LINE and an ATTDEF whose type byte has its 0x80 "
    "bit set), which are no longer part of the drawing, and does not list the attribute of the second insert";
const char* const Trace = "a TRACE, which the model keeps as a SOLID; the peer lists no TRACE";
const char* const R2004Images =
    "the handles of three R2004 images do not decode in the reader (they run past the object): they are "
    "stepped over and told of";

const TKnownDifference KnownDifferences[] = {
    {"2000_entities-2d.dwg", "SOLID", 2, Trace},
    {"2000_entities-3d.dwg", "SOLID", 2, Trace},
    {"2000_TS1.dwg", "SOLID", 1, Trace},
    {"2000_TS1.dwg", "POLYLINE", 1, "a polygon mesh (a POLYLINE), which the peer does not list"},
    {"2004_HatchG.dwg", "HATCH", 1,
     "the gradient block of one R2004 hatch does not decode in the reader (its colours run into the "
     "gradient's "
     "name): the hatch is stepped over and told of"},
    {"2004_Leader.dwg", "IMAGE", 2, R2004Images},
    {"r14_Leader.dwg", "LEADER", 0, "leaders of R13 and R14 files are not read (their layout differs)"},
    {"r11_entities-2d.dwg", "LINE", 1, ErasedRecords},
    {"r11_entities-2d.dwg", "ATTDEF", 1, ErasedRecords},
    {"r11_entities-2d.dwg", "ATTRIB", 1, ErasedRecords},
    {"r11_entities-3d.dwg", "LINE", 1, ErasedRecords},
    {"r11_entities-3d.dwg", "ATTDEF", 1, ErasedRecords},
    {"r11_entities-3d.dwg", "ATTRIB", 1, ErasedRecords},
};

int ExpectedCount(const std::string& file, const std::string& kind, int peer)
{
    for (const TKnownDifference& d : KnownDifferences)
        if (file == d.File && kind == d.Kind)
            return d.Ours;
    return peer;
}

TEST(CadDwgCorpus, EveryFileLoadsOrIsRefusedAsItsVersionSays)
{
    const fs::path folder = test::CorpusFolder("dwg");
    if (folder.empty())
        ORVANE_SKIP_MISSING() << "the real-file corpus is not beside the checkout";
    const std::map<std::string, TPeerRow> peer = ReadPeerTable(folder / "peer-reading.md");
    ASSERT_FALSE(peer.empty()) << "peer-reading.md lists no file";
    int newer = 0, older = 0, loaded = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".dwg")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto row = peer.find(name);
        ASSERT_NE(row, peer.end()) << "not in peer-reading.md";
        const TOutcome outcome = LoadInChild(entry.path());
        ASSERT_NE(outcome.How, TOutcome::Killed) << outcome.Message;
        const std::string& version = row->second.Version;
        const int number = std::stoi(version.substr(2));
        if (number < 1009 || number > 1018) {
            const char* which = number < 1009 ? "old" : "new";
            (number < 1009 ? older : newer) += 1;
            EXPECT_EQ(outcome.How, TOutcome::Refused);
            EXPECT_EQ(outcome.Message,
                      std::string("Unsupported, ") + which + " DWG version ID: \"" + version + "\"");
            continue;
        }
        ++loaded;
        ASSERT_EQ(outcome.How, TOutcome::Loaded) << outcome.Message;
        std::set<std::string> kinds;
        for (const auto& [kind, n] : row->second.Counts)
            kinds.insert(kind);
        for (const auto& [kind, n] : outcome.Counts)
            kinds.insert(kind);
        for (const std::string& kind : kinds) {
            const auto peerCount = row->second.Counts.find(kind);
            const int theirs = peerCount == row->second.Counts.end() ? 0 : peerCount->second;
            const auto ourCount = outcome.Counts.find(kind);
            const int ours = ourCount == outcome.Counts.end() ? 0 : ourCount->second;
            EXPECT_EQ(ours, ExpectedCount(name, kind, theirs))
                << kind << ": the peer lists " << theirs << "; read " << Listed(outcome.Counts) << "; "
                << outcome.Message;
        }
    }
    // Every file the peer lists was tried, newer and older versions among them.
    EXPECT_EQ(size_t(newer + older + loaded), peer.size());
    EXPECT_GT(newer, 0);
    EXPECT_GT(older, 0);
}

} // namespace
} // namespace orvane::cad
