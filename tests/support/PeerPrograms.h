#pragma once
// Tests that hand a file to another installed program (LibreOffice,
// Inkscape ...) and read back what it made. Such a program may be missing,
// or installed without the part the job needs (LibreOffice without Writer
// cannot write RTF): the test then skips with the reason, since it is not
// our code that failed (under CI, where scripts/setup --peers installs them
// all, it fails instead: NeedsOutside.h). Each job names the programs that may do it, their
// arguments and the file they must leave; the first installed program that
// leaves that file does the job.
//
//     const TPeerRun run = RunPeerJobs({...});
//     if (!run.Done)
//         ORVANE_SKIP_MISSING() << run.Reason;

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace orvane::test {

struct TPeerJob {
    // Alternative names of one program ("soffice", "libreoffice"); the first
    // one found on the PATH runs.
    QStringList Programs;
    QStringList Arguments;
    // The file the job must leave, not empty.
    QString Output;
};

struct TPeerRun {
    bool Done = false;
    // The program that did the job.
    QString Program;
    // Why no program could do it (for the skip message).
    std::string Reason;
};

// LibreOffice running headless with a profile of its own under Folder (a
// first run writes one; a shared one may be locked by another instance).
inline QStringList OfficeArguments(const QString& folder, const QStringList& job)
{
    return QStringList{"-env:UserInstallation=file://" + folder + "/office-profile", "--headless"} + job;
}

inline TPeerRun RunPeerJobs(const std::vector<TPeerJob>& jobs, int timeoutMs = 120000)
{
    TPeerRun run;
    std::string reasons;
    auto note = [&](const std::string& why) {
        if (!reasons.empty())
            reasons += "; ";
        reasons += why;
    };
    for (const TPeerJob& job : jobs) {
        QString program;
        for (const QString& name : job.Programs) {
            program = QStandardPaths::findExecutable(name);
            if (!program.isEmpty())
                break;
        }
        const std::string names = job.Programs.join(" or ").toStdString();
        if (program.isEmpty()) {
            note(names + " is not installed");
            continue;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, job.Arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            note(names + " did not finish in time");
            continue;
        }
        const QFileInfo output(job.Output);
        if (process.exitStatus() == QProcess::NormalExit && output.isFile() && output.size() > 0) {
            run.Done = true;
            run.Program = program;
            return run;
        }
        std::string said = QString::fromLocal8Bit(process.readAll()).simplified().toStdString();
        if (said.size() > 300)
            said = said.substr(0, 300) + "...";
        note(names + " cannot do this job here (exit " + std::to_string(process.exitCode()) + ", made no "
             + output.fileName().toStdString() + (said.empty() ? "" : ": " + said) + ")");
    }
    run.Reason = reasons.empty() ? "no program named for the job" : reasons;
    return run;
}

} // namespace orvane::test
