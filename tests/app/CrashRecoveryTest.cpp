// A plug-in verb that crashes the program: a child process draws a line
// through the test plug-in, then runs its faulting verb; the recovery file
// the crash leaves holds the drawing, and the next start offers it, opens
// or declines it, and removes it.

#include "FreshUser.h"

#include "app/CrashRecovery.h"
#include "app/MainForm.h"
#include "app/PluginManager.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace orvane::test {
namespace {

// The child's side: the user's home and the verb to run come from the
// environment.
TEST(CrashChild, DISABLED_Run)
{
    const char* home = std::getenv("ORVANE_CRASH_HOME");
    const char* verb = std::getenv("ORVANE_CRASH_VERB");
    ASSERT_TRUE(home && verb);
    FreshUser user(QString::fromLocal8Bit(home));
    auto scripted = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = scripted.get();
    TDialogsOverride quiet(std::move(scripted));
    TForm1 form;
    form.FormCreate();
    InstallCrashRecovery(form.Places().Recovery);
    form.Quarvel1->SetActiveFile(std::string(home) + "/work.qvd");
    auto& plugins = *static_cast<TPluginManager*>(form.Dialogs.Plugin);
    ASSERT_EQ(plugins.Plugins(), std::vector<std::string>{"crash.so"}) << plugins.PluginsDirectory();
    ASSERT_TRUE(dialogs->MessageTexts().empty()) << dialogs->MessageTexts()[0];
    plugins.DoVerb(0, 0);
    ASSERT_EQ(form.Quarvel1->FigureCount(), 1);
    plugins.DoVerb(0, std::atoi(verb));
    std::_Exit(3); // not reached
}

// Runs the child with Verb in Home; its wait status.
int RunChild(const QString& home, int verb)
{
    // Under the address sanitizer the program's own handlers take the
    // faults, as they do in the program.
    std::string sanitizer = "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0)
            sanitizer = *e + (":" + sanitizer.substr(13));
        else if (std::strncmp(*e, "ORVANE_CRASH_", 13) != 0)
            env.emplace_back(*e);
    }
    env.push_back(sanitizer);
    env.push_back("ORVANE_CRASH_HOME=" + home.toStdString());
    env.push_back("ORVANE_CRASH_VERB=" + std::to_string(verb));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Under its own name: the user's folders are named after the program.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=CrashChild.DISABLED_Run",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(CrashRecovery, AFaultingVerbLeavesTheDrawingToOfferAtTheNextStart)
{
    FreshUser user;
    ASSERT_TRUE(user.InstallPlugin(QV_TEST_PLUGIN, "crash.so"));
    const std::string work = user.Home().toStdString() + "/work.qvd";
    const std::string recovery = user.DataFolder("recovery").toStdString();

    // Each fault ends the child with its own signal, and leaves the drawing.
    const struct {
        int verb, signal;
    } cases[] = {{3, SIGSEGV}, {4, SIGFPE}};
    // Each child's file is put aside before the next starts (which would
    // offer it), and brought back at the end.
    const QString aside = user.Home() + "/aside";
    QDir().mkpath(aside);
    for (const auto& c : cases) {
        const int status = RunChild(user.Home(), c.verb);
        ASSERT_TRUE(WIFSIGNALED(status)) << "verb " << c.verb << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << "verb " << c.verb;
        ASSERT_EQ(RecoveryFiles(recovery).size(), 1u) << "verb " << c.verb;
        for (const QString& name : QDir(user.DataFolder("recovery")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::rename(user.DataFolder("recovery") + "/" + name, aside + "/" + name));
    }
    for (const QString& name : QDir(aside).entryList(QDir::Files))
        ASSERT_TRUE(QFile::rename(aside + "/" + name, user.DataFolder("recovery") + "/" + name));
    const std::vector<std::string> left = RecoveryFiles(recovery);
    ASSERT_EQ(left.size(), 2u);
    for (const std::string& file : left) {
        TQuarvel drawing;
        ASSERT_TRUE(drawing.LoadFromFile(file)) << file;
        ASSERT_EQ(drawing.FigureCount(), 1) << file;
        EXPECT_EQ(drawing.FigureAt(0)->Info(), "crash") << file;
        QFile name(QString::fromStdString(file).chopped(4) + ".name");
        ASSERT_TRUE(name.open(QIODevice::ReadOnly));
        EXPECT_EQ(name.readAll().toStdString(), work);
    }
    // Nothing half-written stays about.
    EXPECT_EQ(QDir(user.DataFolder("recovery")).entryList(QDir::Files).size(), 4);

    // The next start: the first declined, the second opened, both gone.
    auto scripted = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = scripted.get();
    TDialogsOverride override_(std::move(scripted));
    dialogs->AnswerMessage(IDNO);
    dialogs->AnswerMessage(IDYES);
    TForm1 form;
    form.FormCreate();
    const std::string question = "Orvane closed unexpectedly. Open the recovered drawing work.qvd?";
    EXPECT_EQ(dialogs->MessageTexts(), (std::vector<std::string>{question, question}));
    ASSERT_EQ(form.Quarvel1->FigureCount(), 1);
    EXPECT_EQ(form.Quarvel1->FigureAt(0)->Info(), "crash");
    EXPECT_EQ(form.Quarvel1->ActiveFile(), work);
    EXPECT_TRUE(form.Quarvel1->Updated);
    EXPECT_TRUE(RecoveryFiles(recovery).empty());
    EXPECT_TRUE(QDir(user.DataFolder("recovery")).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace orvane::test
