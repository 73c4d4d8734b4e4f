// The component model and string lists, used from C++.
#include "macro/StringList.h"

#include "drawing/ViewTypes.h"
#include "macro/ScriptValue.h"
#include "platform/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace orvane;

namespace {

// Writes its own destruction and the removals it hears of into a log it does not own. Several
// components may share one log, which must outlive them; with a null Log nothing is written.
struct TLoggingComponent : TComponent {
    using TComponent::TComponent;
    std::vector<std::string>* Log = nullptr;
    ~TLoggingComponent() override
    {
        // This body runs before the base destructor, so Name() can still be read.
        if (Log)
            Log->push_back("free " + Name());
    }
    void Notification(TComponent* component, TOperation operation) override
    {
        // The base handles the notice first, so its own bookkeeping does not depend on whether a
        // log is set.
        TComponent::Notification(component, operation);
        if (Log && operation == TOperation::opRemove)
            Log->push_back(Name() + " hears " + component->Name() + " go");
    }
};

TEST(Components, OwnerFreesWhatItOwnsAndIdsGoStale)
{
    // Declared before the owner so that it is destroyed after it: the components write to it as
    // they die.
    std::vector<std::string> log;
    auto owner = std::make_unique<TLoggingComponent>();
    // Plain new without a delete: the owner passed to the constructor frees the component.
    auto* a = new TLoggingComponent(owner.get());
    auto* b = new TLoggingComponent(owner.get());
    a->SetName("A");
    b->SetName("B");
    a->Log = b->Log = &log;
    // The ids are taken now because the pointers dangle once the owner is gone, while a number can
    // still be looked up.
    const THandle idA = a->Handle(), idB = b->Handle();
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("b"), b);
    EXPECT_EQ(owner->FindComponent("c"), nullptr);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // The order becomes B, A, which decides the order of freeing checked below.
    b->SetComponentIndex(0);
    EXPECT_EQ(owner->Components(0), b);
    EXPECT_THROW(owner->Components(2), EClassError);
    EXPECT_THROW(b->SetName("a"), EClassError); // names are unique without regard to case
    EXPECT_THROW(b->SetName("1x"), EClassError);
    EXPECT_EQ(ObjectOfId(idA), a);
    owner.reset();
    // With B at 0 and A at 1, A goes first: the owner frees from the last to the first. No "hears"
    // entry appears, so the two are not told of each other's end.
    EXPECT_EQ(log, (std::vector<std::string>{"free A", "free B"}));
    // A stale id throws, whereas id 0 stands for no object and gives null.
    EXPECT_THROW(ObjectOfId(idA), EMacroError);
    EXPECT_THROW(ObjectOfId(idB), EMacroError);
    EXPECT_EQ(ObjectOfId(0), nullptr);
}

TEST(Components, FreeNotificationAndOwnership)
{
    std::vector<std::string> log;
    TLoggingComponent watcher;
    watcher.SetName("W");
    watcher.Log = &log;
    {
        TComponent other;
        other.SetName("O");
        // The watcher does not own the other component, so it hears of its end only by this
        // request. The notice comes at the closing brace, while the watcher and its log still
        // live.
        other.FreeNotification(&watcher);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"W hears O go"}));

    TComponent first, second;
    auto* child = new TComponent(&first);
    second.InsertComponent(child); // moves from one owner to the other
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(child->Owner(), &second);
    // The second component already owns the child, so the reverse would make each the owner of the
    // other.
    EXPECT_THROW(child->InsertComponent(&second), EClassError); // no ownership circle
}

TEST(Components, MacroObjectsAndFree)
{
    // Ownership passes to the registry and only the id comes back; FreeObject ends the object,
    // after which the list pointer must not be used.
    const THandle kept = KeepMacroObject(std::make_unique<TStringList>());
    TPersistent* list = ObjectOfId(kept);
    ASSERT_NE(list, nullptr);
    FreeObject(list);
    EXPECT_THROW(ObjectOfId(kept), EMacroError);
    // The program's own objects are not a macro's to free.
    EXPECT_THROW(FreeObject(&ScreenObject()), EClassError);
    EXPECT_EQ(ApplicationObject().Name(), "Application");
    EXPECT_EQ(ScreenObject().ClassName(), "TScreen");
}

TEST(StringLists, NameValueLinesAndSearch)
{
    TStringList l;
    // With no line of that name yet, one is appended; the same call with "w" below rewrites that
    // line in place.
    l.SetValues("k", "v");
    EXPECT_EQ(l.Text(), "k=v\r\n");
    EXPECT_EQ(l.Names(0), "k");
    EXPECT_EQ(l.IndexOfName("K"), 0);
    EXPECT_EQ(l.Values("K"), "v");
    l.SetValues("k", "w");
    EXPECT_EQ(l.Strings(0), "k=w");
    l.Add("plain");
    // A line without an equals sign has an empty name.
    EXPECT_EQ(l.Names(1), "");
    // An empty value deletes the line, so "plain" moves from index 1 to 0 and index 1 is out of
    // range below.
    l.SetValues("k", "");
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.IndexOf("PLAIN"), 0);
    EXPECT_EQ(l.IndexOf("none"), -1);
    EXPECT_THROW(l.Strings(1), EClassError);
    EXPECT_THROW(l.Delete(-1), EClassError);
}

TEST(StringLists, SortedDuplicatesAndFind)
{
    TStringList l;
    l.Add("b");
    l.Add("a");
    // Sorting applies to the lines already there: b, a becomes a, b.
    l.SetSorted(true);
    EXPECT_EQ(l.Strings(0), "a");
    int32_t index = 0;
    EXPECT_TRUE(l.Find("B", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(l.Find("c", index));
    // On a miss, the index is where the line would go: after a at 0 and b at 1, that is 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(l.Add("A"), 0); // dupIgnore: the line there
    EXPECT_EQ(l.Count(), 2);
    l.Duplicates = dupError;
    EXPECT_THROW(l.Add("a"), EClassError);
    l.Duplicates = dupAccept;
    l.Add("a");
    // The add refused under dupError left the count at 2, so the accepted duplicate makes it 3.
    EXPECT_EQ(l.Count(), 3);
    // In a sorted list the order sets each line's place, so a position chosen by the caller is
    // refused.
    EXPECT_THROW(l.Insert(0, "x"), EClassError);
    EXPECT_THROW(l.Move(0, 1), EClassError);
    EXPECT_EQ(l.Count(), 3); // a refused move loses nothing
}

TEST(StringLists, CommaTextQuoting)
{
    // Each case holds the input, the lines it splits into and the text written back, which may
    // differ from the input. An unquoted space separates as a comma does, so "a b" returns as
    // "a,b". Quotes come back only where needed, as for a space or an empty line. A trailing comma
    // adds no line, and an unclosed quote runs to the end.
    const struct {
        const char* Text;
        std::vector<std::string> Lines;
        const char* Back;
    } cases[] = {
        {"a,b", {"a", "b"}, "a,b"},
        {"a b", {"a", "b"}, "a,b"},
        {"\"a b\",c", {"a b", "c"}, "\"a b\",c"},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"a,,b", {"a", "", "b"}, "a,\"\",b"},
        {"  a , b  ", {"a", "b"}, "a,b"},
        {"a,", {"a"}, "a"},
        {"", {}, ""},
        {"\"open", {"open"}, "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TStringList l;
        l.SetCommaText(c.Text);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < l.Count(); ++i)
            lines.push_back(l.Strings(i));
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(l.CommaText(), c.Back);
    }
}

TEST(StringLists, TextSplitsEveryLineBreak)
{
    TStringList l;
    l.SetText("a\r\nb\nc\rd");
    // The pair \r\n counts as one break, and a lone \n or \r as one each: three breaks, four
    // lines.
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Strings(3), "d");
    int changes = 0;
    l.OnChange = [&](TComponent*) { ++changes; };
    // Changes between BeginUpdate and EndUpdate are reported together, so two adds give one call.
    // The handler is set after SetText, which is therefore not counted.
    l.BeginUpdate();
    l.Add("e");
    l.Add("f");
    l.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(StringLists, FilesInUtf8OrWindows1252)
{
    QTemporaryDir dir;
    const std::string latin = dir.path().toStdString() + "/latin.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. The lone bytes E9 and EF are not valid UTF-8 here, so they are read as
    // Windows-1252 and held as two UTF-8 bytes each.
    std::ofstream(latin, std::ios::binary) << "caf\xE9\r\nna\xEFve";
    TStringList l;
    l.LoadFromFile(latin);
    EXPECT_EQ(l.Strings(0), "caf\xC3\xA9");
    EXPECT_EQ(l.Strings(1), "na\xC3\xAFve");
    const std::string saved = dir.path().toStdString() + "/saved.txt";
    l.SaveToFile(saved);
    TStringList back;
    back.LoadFromFile(saved);
    // The accented letters must survive the way out and back, whatever encoding the saved file
    // uses.
    EXPECT_TRUE(back.Equals(l));
    EXPECT_THROW(l.LoadFromFile(dir.path().toStdString() + "/missing.txt"), std::exception);
}

} // namespace

// A script component's event and the drawing's are two types with two
// names: one file includes both and uses each.
TEST(Components, TheScriptsNotifyEventAndTheDrawingsLiveSideBySide)
{
    // Checked at compile time: if both names meant one type, this file would not build.
    static_assert(!std::is_same_v<TComponentNotifyEvent, TNotifyEvent>);
    std::vector<std::string> heard;
    TComponent owner(nullptr);
    owner.SetName("Owner");
    TComponentNotifyEvent scriptEvent = [&](TComponent* sender) { heard.push_back(sender->Name()); };
    // This event's sender is a QObject and may be null, so the handler tests it before choosing
    // its word.
    TNotifyEvent drawingEvent = [&](QObject* sender) { heard.push_back(sender ? "object" : "none"); };
    scriptEvent(&owner);
    drawingEvent(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"Owner", "none"}));
}
