/*
 * Turns an interface (its categories, groups, commands and tool bars) into a byte stream and back,
 * and looks after the file that holds it. Loading goes from LoadStartupGUI to LoadGUIFile, which
 * has ReadGUI fill a scratch component and hands the result to TakeContent, so a failed read
 * leaves the live interface alone. Saving goes from SaveGUIFile through WriteGUI into memory and
 * from there to disk. WriteGUI puts no field names or version number in the stream, so it and
 * ReadGUI must keep the same fields in the same order and widths.
 */
#include "app/GuiFile.h"

#include "app/CadInterface.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvane {

namespace {

// Where a bar is first placed, by its name.
struct TPlacement {
    // Compared exactly with the bar's name; a bar that is not in the table keeps the place
    // NewToolbarDef gave it.
    const char* Name;
    int Dock;
    int32_t Row, Pos;
};
// File, Edit and Arrange share row 0 of the top edge at positions 0, 100 and 200, while Format
// starts row 1.
constexpr TPlacement placements[] = {
    {"Draw", dsLeft, 0, 0},          {"File", dsTop, 0, 0},          {"Edit", dsTop, 0, 100},
    {"Format", dsTop, 1, 0},         {"Transform", dsLeft, 0, 100},  {"Arrange", dsTop, 0, 200},
    {"Command Bar", dsBottom, 0, 0}, {"Status Bar", dsBottom, 1, 0},
};

// The largest GUI file read.
constexpr int64_t MaxGuiFileBytes = int64_t(256) << 20;

void message(const std::string& text)
{
    Dialogs().MessageBox(text, "Orvane", MB_OK | MB_ICONWARNING);
}

} // namespace

// ---- writing -------------------------------------------------------------------------------

void TCadInterface::WriteGUI(TStream& stream) const
{
    // The counts are 16 and 8 bits wide: an interface past them is not
    // written, rather than written so that it reads back wrong.
    if (commands_.size() > MaxGuiCommands)
        throw EGuiFileError("The interface has more than 65535 commands and cannot be saved");
    // The cast to 8 bits further down would store 256 bars as 0, and the reader would then find
    // none.
    if (toolbars_.size() > MaxGuiBars)
        throw EGuiFileError("The interface has more than 255 tool bars and cannot be saved");
    // Checked for the whole interface before the first byte goes out, so a refusal leaves the
    // stream untouched.
    for (const auto& bar : toolbars_)
        if (bar->Items.size() > MaxGuiBarItems)
            throw EGuiFileError("The tool bar \"" + bar->Name
                                + "\" has more than 255 items and cannot be saved");

    stream.WriteUInt8(enabled_ ? 1 : 0);
    stream.WriteUInt8(filled_ ? 1 : 0);
    WriteGuiTextList(stream, Categories);
    // The count fills four bytes but just its low 16 bits count, here as in ReadGUI. The loop uses
    // the same mask, so the number stored agrees with the records that follow.
    stream.WriteInt32(int32_t(groups_.size() & 0xFFFF));
    for (size_t i = 0; i < (groups_.size() & 0xFFFF); ++i) {
        WriteGuiString(stream, groups_[i]->Name);
        stream.WriteInt32(groups_[i]->EventId);
    }
    stream.WriteUInt16(uint16_t(commands_.size()));
    for (const auto& command : commands_) {
        // The class name goes first because the reader must create the right object before that
        // object can read its own fields.
        WriteGuiString(stream, command->ClassName());
        command->SaveToStream(stream);
    }
    stream.WriteUInt8(uint8_t(toolbars_.size()));
    for (const auto& bar : toolbars_) {
        WriteGuiString(stream, bar->Name);
        stream.WriteUInt8(bar->Visible ? 1 : 0);
        stream.WriteUInt8(bar->IsMenu ? 1 : 0);
        // Two bytes that hold no setting; ReadGUI reads and drops them, so both sides must keep
        // them.
        stream.WriteUInt8(0);
        stream.WriteUInt8(0);
        stream.WriteUInt8(uint8_t(bar->Items.size()));
        for (const auto& item : bar->Items)
            WriteInstanceRecord(stream, *item);
    }
}

// ---- reading -------------------------------------------------------------------------------

void TCadInterface::ReadGUI(TStream& stream)
{
    TReadScope scope;
    ClearAll();
    try {
        // Just the value 1 means true for the flags in this stream; other values read as false.
        const bool enabled = stream.ReadUInt8() == 1;
        SetEnabled(enabled);
        // For a disabled interface the bytes after this first flag are not read.
        if (!enabled)
            return;
        filled_ = stream.ReadUInt8() == 1;
        Categories = ReadGuiTextList(stream);

        // Groups: a name and a number, at least 5 bytes each.
        const int32_t groupCount = ReadGuiCount(stream, stream.ReadInt32() & 0xFFFF, 5);
        for (int32_t i = 0; i < groupCount; ++i) {
            const std::string name = ReadGuiString(stream);
            int32_t eventId = stream.ReadInt32();
            // The Tools group gets evTool whatever number the file gives.
            if (name == "Tools")
                eventId = evTool;
            TGroupList* group = NewGroup(name, CadControl());
            group->EventId = eventId;
            // Without a drawing the subscription is skipped, as for the scratch component of
            // LoadGUIFile; TakeContent sets the control again afterwards.
            if (eventId != 0 && CadControl())
                group->Subscribe(CadControl(), this);
        }

        const int32_t commandCount = ReadGuiCount(stream, stream.ReadUInt16(), 17);
        for (int32_t i = 0; i < commandCount; ++i) {
            const std::string className = ReadGuiString(stream);
            // The command reads its own fields, and no length is stored ahead of them. An unknown
            // class therefore cannot be stepped over, and the whole read has to fail.
            std::unique_ptr<TQuarvCommand> command = CreateCommandFromStream(className, stream, *this);
            if (!command)
                throw EGuiFileError("The file names a command class this program does not know: \""
                                    + className + "\"");
            AddLoadedCommand(std::move(command));
        }

        // Members by name; a plug-in's list finds its verbs before other
        // commands of the same name.
        std::vector<TCommandList*> lists;
        // Lists are resolved after the last command has been loaded, since a list may name a
        // command that comes later in the file.
        for (const auto& command : commands_)
            if (auto* list = dynamic_cast<TCommandList*>(command.get()))
                lists.push_back(list);
        for (TCommandList* list : lists) {
            const bool pluginList = list->ID == TCommandId::cmPluginMenu;
            list->ResolveMembers([this, pluginList](const std::string& name) -> TQuarvCommand* {
                if (pluginList)
                    for (const auto& c : commands_)
                        if (c->ID == TCommandId::cmPluginVerb && c->Name == name)
                            return c.get();
                return FindCommand(name);
            });
        }

        const int barCount = stream.ReadUInt8();
        for (int k = 0; k < barCount; ++k) {
            // The items below are added by the index k, which counts on the bars being created in
            // file order after ClearAll.
            TToolbarDef* bar = NewToolbarDef(ReadGuiString(stream));
            // The place of a bar is not in the stream; it comes from the table on every read.
            for (const TPlacement& p : placements)
                if (bar->Name == p.Name) {
                    bar->Dock = p.Dock;
                    bar->DockRow = p.Row;
                    bar->DockPos = p.Pos;
                }
            bar->Visible = stream.ReadUInt8() == 1;
            bar->IsMenu = stream.ReadUInt8() == 1;
            stream.ReadUInt8();
            stream.ReadUInt8();
            const int itemCount = stream.ReadUInt8();
            for (int i = 0; i < itemCount; ++i) {
                // The record is read in full before its command is looked up. An item that gets no
                // instance is then dropped while the stream already stands at the next record.
                TTempRecord record = ReadInstanceRecord(stream);
                TCommandInstance* instance =
                    AddInstance(k, FindCommand(record.CommandName), record.BeginGroup);
                if (!instance)
                    continue;
                instance->Caption = record.Caption;
                instance->CustomGlyph = record.CustomGlyph;
                // A stored picture replaces the instance's glyph. A custom glyph without a picture
                // clears it, and in the remaining case the glyph stays as AddInstance left it.
                if (record.Bitmap)
                    instance->Glyph = std::move(record.Bitmap);
                else if (record.CustomGlyph)
                    instance->Glyph.reset();
            }
        }
    } catch (const EGuiFileError&) {
        // Passes the precise message on; without this handler the next one would replace it with
        // the general text about the file's end.
        throw;
    } catch (const std::exception&) {
        // Reads past the end, budgets.
        throw EGuiFileError("The file ends before the interface it describes");
    }
}

void TCadInterface::TakeContent(TCadInterface& other)
{
    // The old content goes first, then the lists move over, then the commands are pointed at their
    // new owner, and last come the syncing and building that use them.
    ClearAll();
    enabled_ = other.enabled_;
    filled_ = other.filled_;
    Categories = std::move(other.Categories);
    other.Categories.clear();
    // The scratch component made no subscriptions (it had no drawing).
    groups_ = std::move(other.groups_);
    commands_ = std::move(other.commands_);
    toolbars_ = std::move(other.toolbars_);
    other.groups_.clear();
    other.commands_.clear();
    other.toolbars_.clear();
    // The moved commands still point at the scratch component, which is destroyed when LoadGUIFile
    // returns.
    for (const auto& command : commands_)
        command->CadInterface = this;
    SetCadControl(CadControl());
    if (!enabled_)
        return;
    SyncMacroCommands();
    SyncBlockCommands();
    SyncPluginCommands();
    BuildUI();
}

bool TCadInterface::LoadFromFile(const std::string& name)
{
    // The name is kept even when loading fails, so a later Customize saves to this file.
    fileName_ = name;
    return LoadGUIFile(*this, name);
}

bool TCadInterface::SaveToFile(const std::string& name)
{
    fileName_ = name;
    return SaveGUIFile(*this, name);
}

// The dialog works directly on this component, and the result is saved whether or not anything was
// changed. A failed save is reported by SaveGUIFile and does not stop the rebuild. OnCusotmized
// comes last, so its handler finds the interface already rebuilt.
void TCadInterface::Customize()
{
    if (CustomizeDialog)
        CustomizeDialog(*this);
    if (!fileName_.empty())
        SaveToFile(fileName_);
    BuildUI();
    if (OnCusotmized)
        OnCusotmized(*this);
}

// ---- files -------------------------------------------------------------------------------------

TGuiFilePlaces DefaultGuiFilePlaces()
{
    // User stays empty when the system names no configuration folder; LoadStartupGUI then neither
    // reads nor writes a user's file.
    TGuiFilePlaces places;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!config.isEmpty())
        places.User = (config + "/Normal.dat").toStdString();
    places.Installed = (QCoreApplication::applicationDirPath() + "/Normal.dat").toStdString();
    return places;
}

std::string DamagedFileName(const std::string& fileName)
{
    const QString base = QString::fromStdString(fileName) + ".damaged-"
                         + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    QString name = base;
    // The first name taken leads to the ending "-2", the next to "-3", until a free one is found.
    // The name is just chosen here; the renaming is up to the caller.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + "-" + QString::number(n);
    return name.toStdString();
}

bool LoadGUIFile(TCadInterface& gui, const std::string& fileName, bool readOnly)
{
    if (!QFileInfo::exists(QString::fromStdString(fileName)))
        return false;
    // Everything is read into this component, so Gui is first touched by TakeContent at the end.
    TCadInterface scratch;
    TMemoryStream bytes;
    // Far beyond any interface: a file this large is damaged, not read into memory.
    const bool tooLarge = QFileInfo(QString::fromStdString(fileName)).size() > MaxGuiFileBytes;
    // The limit is 256 << 20 = 268435456 bytes; a file of exactly that size is still read.
    if (!tooLarge) {
        try {
            bytes.LoadFromFile(fileName);
        } catch (const std::exception& e) {
            // Not readable (permissions, a folder): reported, left where it is.
            message("The interface file \"" + fileName + "\" cannot be read: " + e.what()
                    + ". The default interface is used.");
            return false;
        }
    }
    try {
        // Thrown inside this block so that an oversized file gets the same message and renaming as
        // one that fails to parse.
        if (tooLarge)
            throw EGuiFileError("The file is far larger than an interface can be");
        // ReadGUI starts at the stream's current position, so it is set to the beginning first.
        bytes.SetPosition(0);
        scratch.ReadGUI(bytes);
    } catch (const std::exception& e) {
        std::string text = "The interface file \"" + fileName + "\" is damaged: " + e.what() + ".";
        if (!readOnly) {
            const std::string aside = DamagedFileName(fileName);
            // If the renaming fails, the message leaves this sentence out and the file stays in
            // place, which LoadStartupGUI checks before it writes the default.
            if (QFile::rename(QString::fromStdString(fileName), QString::fromStdString(aside)))
                text += " It was kept as \"" + aside + "\".";
        }
        text += " The default interface is used.";
        message(text);
        return false;
    }
    gui.TakeContent(scratch);
    return true;
}

bool SaveGUIFile(const TCadInterface& gui, const std::string& fileName)
{
    try {
        TMemoryStream bytes;
        // Written to memory first: an interface past the limits throws here, before a folder is
        // made or the file is touched.
        gui.WriteGUI(bytes);
        const QString name = QString::fromStdString(fileName);
        QDir().mkpath(QFileInfo(name).absolutePath());
        const auto data = bytes.Bytes();
        SaveFileSafely(fileName, data.data(), data.size());
    } catch (const std::exception& e) {
        message(std::string(e.what()) + ". The interface file was not saved; the old one is kept.");
        return false;
    }
    return true;
}

TGuiSource LoadStartupGUI(TCadInterface& gui, const TGuiFilePlaces& places)
{
    // Set ahead of loading, so that later saves go to the user's file even when the content came
    // from the installed one.
    gui.SetFileName(places.User);
    // A user's file that exists but does not load leads straight to the default interface; the
    // installed file is tried just when the user's file is absent.
    if (!places.User.empty() && QFileInfo::exists(QString::fromStdString(places.User))) {
        if (LoadGUIFile(gui, places.User))
            return TGuiSource::User;
    } else if (!places.Installed.empty() && QFileInfo::exists(QString::fromStdString(places.Installed))) {
        if (LoadGUIFile(gui, places.Installed, true))
            return TGuiSource::Installed;
    }
    gui.CreateDefaultGUI();
    // The user's macro files are commands from the first start on.
    gui.SyncMacroCommands();
    // The plug-ins loaded before the interface was made have their
    // commands from the first start on.
    gui.SyncPluginCommands();
    // A damaged file that could not be put aside is not written over.
    if (!places.User.empty() && !QFileInfo::exists(QString::fromStdString(places.User)))
        SaveGUIFile(gui, places.User);
    // The two returns above need no such call, as TakeContent builds an enabled interface itself.
    gui.BuildUI();
    return TGuiSource::Default;
}

} // namespace orvane
