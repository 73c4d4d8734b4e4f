/*
 * Records what commands ask for so that a test can read it back. The drawing fake turns each set,
 * run or tool request into a line of text in Calls, in the order of arrival, while listeners go
 * into real TEventEngine objects held by number in Engines. Choosing a tool also passes its kind
 * to engine 128. The dialog fakes answer from public vectors that the test fills beforehand, and
 * count or store the calls made on them.
 */
#pragma once
// Stand-ins for the command model's neighbours: a drawing with real notifier
// engines that records what the commands ask of it, and dialog components
// that count their openings.

#include "app/CadInterface.h"
#include "app/Dialogs.h"
#include "drawing/CadControl.h"
#include "geometry/EventEngine.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class FakeCad : public QObject, public TCadControl {
public:
    // One notifier for every number the default commands listen to, and 128.
    FakeCad()
    {
        // A number left out of this list has no engine: AddPropertyListener then returns null and
        // RemovePropertyListener only counts the call.
        for (int id : {28,  29,  30,  31,  50,  52,  56,  91,  92,  93,  94,  95,  96,  97,  98,
                       104, 125, 126, 128, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 147,
                       148, 149, 166, 167, 168, 170, 174, 175, 176, 177, 178, 179, 181, 185, 186})
            Engines[id] = std::make_unique<TEventEngine>(id, 0, "", 0.0);
    }

    QObject* CadObject() override { return this; }
    void SetCurrentColor(TColor value) override { log("color " + std::to_string(value)); }
    void SetCurrentStyle(uint8_t value) override { log("style " + std::to_string(value)); }
    void SetCurrentString(const std::string& value) override { log("string " + value); }
    void SetCurrentFlag(bool value) override { log(std::string("flag ") + (value ? "1" : "0")); }
    void SetCurrentValue(double value) override
    {
        // The log cuts the fraction off, so 2.75 is logged as "value 2"; LastValue keeps the exact
        // number for tests that need it.
        LastValue = value;
        log("value " + std::to_string(int(value)));
    }
    double LastValue = 0;
    void SetCurrentFileName(const std::string& value) override { log("file " + value); }
    void ExecuteTBCommand(int32_t id) override
    {
        // Logged before the hook runs, so OnRun already finds this command in Calls. The test for
        // an empty OnRun is needed because calling an empty std::function throws.
        log("run " + std::to_string(id));
        if (OnRun)
            OnRun(id);
    }
    void ExecuteCustomCommand(const std::string& name) override { log("custom " + name); }
    void SetTool(uint8_t kind, const std::string& classText, void*) override
    {
        log("tool " + std::to_string(kind) + " " + classText);
        // The tool is stored before engine 128 gets its value, so code set off by that engine
        // already reads the new tool from GetToolIdx and GetToolInfo.
        ToolIdx = kind;
        ToolInfo = classText;
        if (auto it = Engines.find(128); it != Engines.end())
            it->second->SetValue(kind);
    }
    uint8_t GetToolIdx() const override { return ToolIdx; }
    std::string GetToolInfo() const override { return ToolInfo; }
    TEventItem* AddPropertyListener(int32_t id, void* target, TPropertyCallback callback) override
    {
        auto it = Engines.find(id);
        return it == Engines.end() ? nullptr : it->second->AddListener(target, std::move(callback));
    }
    void RemovePropertyListener(int32_t id, TEventItem* item) override
    {
        // Counts every request, also one for a number without an engine.
        ++Removals;
        if (auto it = Engines.find(id); it != Engines.end())
            it->second->RemoveListener(item);
    }

    // Throws std::out_of_range for a number without an engine.
    TEventEngine& Engine(int id) { return *Engines.at(id); }
    size_t Listeners() const
    {
        // Adds up the listeners of all engines, so a test can compare the total before and after
        // commands come and go.
        size_t n = 0;
        for (const auto& [id, engine] : Engines)
            n += engine->ListenerCount();
        return n;
    }

    std::map<int, std::unique_ptr<TEventEngine>> Engines;
    std::vector<std::string> Calls;
    std::function<void(int32_t)> OnRun;
    uint8_t ToolIdx = 0;
    std::string ToolInfo;
    int Removals = 0;

private:
    void log(std::string call) { Calls.push_back(std::move(call)); }
};

class FakeDialog : public TDlgBase {
public:
    int Shown = 0;
    int Refreshed = 0;
    void Show() override { ++Shown; }
    void Refresh() override { ++Refreshed; }
};

class FakeBlockDlg : public TQVBlockDlg {
public:
    std::vector<std::string> Files;
    int Shown = 0;
    std::vector<std::string> BlockFiles() const override { return Files; }
    void Show() override { ++Shown; }
};

class FakeMacroDlg : public TQVMacroDialog {
public:
    std::vector<std::string> Files;
    std::vector<std::string> MacroFiles() const override { return Files; }
};

class FakePluginDlg : public TQVPluginDlg {
public:
    struct TPlugin {
        std::string Name;
        std::vector<std::string> Verbs;
    };
    std::vector<TPlugin> Plugins;
    std::vector<std::pair<int, int>> Verbs;
    int Shown = 0;
    int PluginCount() const override { return int(Plugins.size()); }
    // A bad index throws; a negative one becomes a huge size_t and throws too.
    std::string PluginName(int index) const override { return Plugins.at(size_t(index)).Name; }
    std::vector<std::string> PluginVerbs(int index) const override { return Plugins.at(size_t(index)).Verbs; }
    void DoVerb(int plugin, int verb) override { Verbs.emplace_back(plugin, verb); }
    void Show() override { ++Shown; }
};

// The names of the members of a command list.
inline std::vector<std::string> MemberNames(const TQuarvCommand* command)
{
    std::vector<std::string> names;
    // A null command or one that is no TCommandList fails the cast and gives an empty vector.
    if (auto* list = dynamic_cast<const TCommandList*>(command))
        for (const TQuarvCommand* member : list->Commands)
            names.push_back(member->Name);
    return names;
}

} // namespace orvane::test
