/*
 * Holds the process-wide tables of names a macro can use: bound routines, keywords, constants,
 * variable providers, classes and event types. They live in one object built on first use, with
 * the built-in entries already in it. The registering functions add to it under upper-case keys,
 * and the finding functions accept names in either case, apart from KeywordKind. Routines,
 * constants and providers are found as positions, which BoundAt, ConstAt and ProviderAt turn back
 * into entries. TIdentList, at the end, applies the same case rule to a list of its own.
 */
#include "macro/NameTables.h"

#include <algorithm>

namespace orvane {

// Works on bytes and covers just ASCII and the Latin-1 letters in UTF-8, so the result does not
// depend on the locale and keeps its length. The bytes C3 A9 become C3 89.
std::string MacroUpper(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = (unsigned char)out[i];
        if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE (but U+00F7) are the bytes C3 A0..C3 BE.
            unsigned char d = (unsigned char)out[i + 1];
            // B7 is left alone because C3 B7 is the division sign, which has no capital.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
                out[i + 1] = char(d - 0x20);
            ++i;
        }
    }
    return out;
}

// True means MacroUpper would change nothing. A C3 byte gives false even before a letter that is a
// capital already; that costs callers a needless copy but never a wrong lookup.
bool IsMacroUpper(std::string_view text) noexcept
{
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || c == 0xC3)
            return false;
    }
    return true;
}

namespace {

// Finds Name in an index of upper-case names, upper-casing a copy only when
// Name is not upper case already.
template <class Map>
auto FindUpper(Map& index, std::string_view name)
{
    // Needs a map that takes a string_view as a lookup key. Classes and Events are plain maps
    // keyed by std::string, so their lookups call MacroUpper directly.
    return IsMacroUpper(name) ? index.find(name) : index.find(MacroUpper(name));
}

struct TRegisteredConst {
    std::string Name;
    ScriptValue Value;
};

// Name and Parent keep the spelling they were registered with; only the map key is upper-cased.
struct TClassEntry {
    std::string Name;
    std::string Parent;
    TClassFactory Factory;
};

// BoundIndex and ConstIndex map an upper-case name to its position in Bound and Consts. Entries in
// those two vectors are neither removed nor reordered once indexed, so a position stays good for
// the life of the process.
struct TMacroTables {
    std::vector<TFunListItem> Bound;
    TMacroNameMap<int32_t> BoundIndex;
    // The keywords by their length: every identifier the tokenizer reads is
    // looked up here, and a few comparisons of equal lengths cost less
    // than hashing it.
    static constexpr size_t LongestKeyword = 14;
    // The index is the word length, 0 to 14, hence the extra slot. A longer keyword needs
    // LongestKeyword raised, or the at() in the constructor throws.
    std::array<std::vector<std::pair<std::string, int32_t>>, LongestKeyword + 1> Keywords;
    std::vector<TRegisteredConst> Consts;
    TMacroNameMap<int32_t> ConstIndex;
    std::vector<TDynaVarItem> Providers;
    std::unordered_map<std::string, TClassEntry> Classes;
    std::unordered_map<std::string, TEventType> Events;
    ScriptValue Result;

    TMacroTables();
};

// Built on the first call, so static initializers in other source files may register names in
// whatever order they run. The constructor must not call this function itself: entering a static's
// initialization again is undefined, which is why the Add helpers take the tables as a parameter.
TMacroTables& Tables()
{
    static TMacroTables tables;
    return tables;
}

// The numbers become token kinds. They must be distinct and not 0, since KeywordKind returns 0 for
// a word that is no keyword. Letter case here is free, as the constructor upper-cases each word.
constexpr std::pair<int32_t, const char*> KeywordList[] = {
    {1000, "Program"},        {1001, "Label"},     {1002, "Goto"},        {1003, "Var"},
    {1004, "Begin"},          {1005, "End"},       {1006, "And"},         {1007, "Or"},
    {1008, "Xor"},            {1009, "Not"},       {1010, "Shl"},         {1011, "Shr"},
    {1012, "Div"},            {1013, "Mod"},       {1014, "True"},        {1015, "False"},
    {1016, "If"},             {1017, "then"},      {1018, "else"},        {1019, "While"},
    {1020, "Repeat"},         {1021, "Until"},     {1022, "For"},         {1023, "To"},
    {1024, "DownTo"},         {1025, "Do"},        {1027, "Nil"},         {1031, "initialization"},
    {1032, "finalization"},   {1033, "class"},     {1034, "type"},        {1035, "constructor"},
    {1036, "destructor"},     {1037, "uses"},      {1038, "unit"},        {1039, "interface"},
    {1040, "implementation"}, {1041, "procedure"}, {1042, "private"},     {1043, "public"},
    {1044, "protected"},      {1045, "published"}, {1046, "function"},    {1047, "const"},
    {1048, "property"},       {1049, "virtual"},   {1050, "override"},    {1051, "dynamic"},
    {1052, "record"},         {1053, "forward"},   {1054, "index"},       {1055, "read"},
    {1056, "write"},          {1057, "stored"},    {1058, "default"},     {1059, "abstract"},
    {1069, "stdcall"},
};

// Event types that script forms can hook, with the arguments after Sender.
void AddEvent(TMacroTables& t, const TEventType& type)
{
    // An event name that is already present keeps its first type; emplace ignores the second.
    t.Events.emplace(MacroUpper(type.Name), type);
}

void AddConst(TMacroTables& t, const std::string& name, const ScriptValue& value)
{
    const std::string key = MacroUpper(name);
    // Without this return a repeated name would leave an entry in Consts that no index position
    // leads to.
    if (t.ConstIndex.count(key))
        return;
    t.Consts.push_back({key, value});
    t.ConstIndex.emplace(key, int32_t(t.Consts.size() - 1));
}

void RegisterBuiltInEvents(TMacroTables& t)
{
    using K = TScriptKind;
    // The defaults fit the common case, an event with a Sender that does not set ReturnsTrue, so
    // only the exceptions below pass the last two arguments.
    const auto add = [&t](const char* name, std::vector<TEventArg> args, bool hasSender = true,
                        bool returnsTrue = false) {
        TEventType type;
        type.Name = name;
        type.Args = std::move(args);
        type.HasSender = hasSender;
        type.ReturnsTrue = returnsTrue;
        AddEvent(t, type);
    };
    for (const char* name : {"TNotifyEvent", "TQRAfterPrintEvent", "TQRAfterPreviewEvent", "TQRNotifyEvent"})
        add(name, {});
    add("TCloseEvent", {{"Action", K::Byte, true}});
    add("TCloseQueryEvent", {{"CanClose", K::Boolean, true}});
    add("TDragDropEvent", {{"Source", K::Object, false}, {"X", K::Integer, false}, {"Y", K::Integer, false}});
    add("TDragOverEvent", {{"Source", K::Object, false},
                           {"X", K::Integer, false},
                           {"Y", K::Integer, false},
                           {"State", K::ShortInt, false},
                           {"Accept", K::Boolean, true}});
    add("TEndDragEvent", {{"Target", K::Object, false}, {"X", K::Integer, false}, {"Y", K::Integer, false}});
    add("TStartDragEvent", {{"DragObject", K::Object, true}});
    add("TKeyPressEvent", {{"Key", K::String, true}});
    add("TKeyEvent", {{"Key", K::Word, true}, {"Shift", K::Byte, false}});
    add("TMouseEvent",
        {{"Button", K::Byte, false}, {"Shift", K::Byte, false}, {"X", K::Integer, false}, {"Y", K::Integer, false}});
    add("TMouseMoveEvent", {{"Shift", K::Byte, false}, {"X", K::Integer, false}, {"Y", K::Integer, false}});
    add("TQROnNeedDataEvent", {{"MoreData", K::Boolean, true}});
    add("TQRNotifyOperationEvent", {{"Operation", K::Integer, false}});
    add("TQRBandBeforePrintEvent", {{"PrintBand", K::Boolean, true}});
    add("TQRBandAfterPrintEvent", {{"BandPrinted", K::Boolean, false}});
    add("TQRReportBeforePrintEvent", {{"PrintReport", K::Boolean, true}});
    // This type and THelpEvent are the two built-in ones without a Sender.
    add("TQRFilterEvent", {{"PrintRecord", K::Boolean, true}}, false);
    // The only built-in type registered with ReturnsTrue set.
    add("THelpEvent", {{"Command", K::Word, false}, {"Data", K::Integer, false}, {"CallHelp", K::Boolean, true}},
        false, true);
    add("TQRLabelOnPrintEvent", {{"Value", K::String, true}});
    add("TQRProgressUpdateEvent", {{"Progress", K::Integer, false}});
    add("TQRPageAvailableEvent", {{"PageNum", K::Integer, false}});
}

TMacroTables::TMacroTables()
{
    for (const auto& [kind, word] : KeywordList) {
        std::string upper = MacroUpper(word);
        // Reading the size beside the move is fine: std::move is only a cast, and the word is
        // emptied later, inside emplace_back, when its slot has been chosen.
        Keywords.at(upper.size()).emplace_back(std::move(upper), kind);
    }
    // The built-in Result variable, answering to one name with id 0. It has to be the first
    // provider, because UnregisterVariableProvider protects position 0 and nothing else.
    TDynaVarItem internal;
    internal.Name = "__INTERNALVAR";
    // The lambdas reach the value through Tables() when they are called, by which time
    // construction is over.
    internal.GetVar = [](int32_t) { return Tables().Result; };
    internal.SetVar = [](int32_t, const ScriptValue& v) { Tables().Result = v; };
    internal.NameToID = [](const std::string& name) { return MacroUpper(name) == "RESULT" ? 0 : -1; };
    Providers.push_back(std::move(internal));
    const std::pair<const char*, int> constants[] = {
        {"qrMasterDataAdvance", 0}, {"qrBandPrinted", 1}, {"qrBandSizeChange", 2}, {"mbLeft", 0},
        {"mbRight", 1},             {"mbMiddle", 2},      {"ssShift", 0},          {"ssAlt", 1},
        {"ssCtrl", 2},              {"ssLeft", 3},        {"ssRight", 4},          {"ssMiddle", 5},
        {"ssDouble", 6},
    };
    // AddConst receives this object, not Tables(), because the static is still under construction
    // here.
    for (const auto& [name, value] : constants)
        AddConst(*this, name, ScriptValue::Int(TScriptKind::Byte, value));
    RegisterBuiltInEvents(*this);
}

// The tables, with the built-in names in place before any binding registers its own.
TMacroTables& Ready()
{
    return Tables();
}

// The one place where bound routines enter the table. It derives the argument count from the kinds
// and keeps a faster calling form only where the argument kinds allow it; the general callback is
// stored in each case.
void AddFunction(const std::string& fullName, BoundRoutine callback, bool isProcedure, bool isProperty,
                 bool isSetter, const std::vector<uint8_t>& kinds, const std::string& shortName,
                 TDirectRoutine direct = nullptr, TInPlaceRoutine inPlace = nullptr)
{
    TMacroTables& t = Ready();
    const std::string key = MacroUpper(fullName);
    if (t.BoundIndex.count(key))
        return; // the first registration stays
    TFunListItem item;
    // A leading pkNone means no arguments at all. An empty list gives a count of 0 as well.
    const bool none = !kinds.empty() && kinds[0] == pkNone;
    item.ArgCount = none ? 0 : int32_t(std::min<size_t>(MaxBoundArgs, kinds.size()));
    item.IsProcedure = isProcedure;
    item.ShortName = shortName;
    item.IsProperty = isProperty;
    item.IsSetter = isSetter;
    item.Callback = std::move(callback);
    // Copies one kind more than ArgCount may reach. A setter with MaxBoundArgs indexes has
    // MaxBoundArgs + 1 kinds; its count is capped, but the closing pkAssigned is still stored.
    if (!none)
        std::copy_n(kinds.begin(), std::min<size_t>(kinds.size(), MaxBoundArgs + 1), item.Kinds.begin());
    for (int32_t k = 0; k < item.ArgCount; ++k)
        item.HasVar = item.HasVar || item.Kinds[size_t(k)] == pkVar;
    // A direct routine receives read-only values in a fixed array, so it cannot serve a var
    // argument or more than MaxDirectArgs of them.
    if (!item.HasVar && item.ArgCount <= MaxDirectArgs)
        item.Direct = direct;
    // Kept only if each argument is a plain value. A routine without arguments qualifies too,
    // since all_of is true for an empty range.
    if (std::all_of(item.Kinds.begin(), item.Kinds.begin() + item.ArgCount,
                    [](uint8_t k) { return k == pkValue; }))
        item.InPlace = std::move(inPlace);
    try {
        t.Bound.push_back(std::move(item));
        t.BoundIndex.emplace(key, int32_t(t.Bound.size() - 1));
    } catch (...) {
        // Bound is longer than its index only if the push succeeded and the emplace failed.
        // Dropping that entry keeps the sizes equal, on which the next position, size - 1, relies.
        if (t.Bound.size() > t.BoundIndex.size())
            t.Bound.pop_back();
        throw std::runtime_error("Function " + fullName + " is already defined");
    }
}

// Cuts at the first dot: "TForm.Caption" gives "Caption", "A.B.C" gives "B.C", and a name without
// a dot stays whole.
std::string ShortNameOf(const std::string& name)
{
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

} // namespace

// The three flags passed on are, in order, procedure, property and setter. As with the other
// registering functions for routines, a name already bound is left as it is.
void RegisterProcedure(const std::string& name, BoundRoutine callback, std::vector<uint8_t> kinds)
{
    AddFunction(name, std::move(callback), true, false, false, kinds, ShortNameOf(name));
}

void RegisterFunction(const std::string& name, BoundRoutine callback, std::vector<uint8_t> kinds)
{
    AddFunction(name, std::move(callback), false, false, false, kinds, ShortNameOf(name));
}

// The in-place form is an extra: AddFunction drops it when one of the kinds is not pkValue, and
// calls then have just the callback.
void RegisterProcedure(const std::string& name, BoundRoutine callback, TInPlaceRoutine inPlace,
                       std::vector<uint8_t> kinds)
{
    AddFunction(name, std::move(callback), true, false, false, kinds, ShortNameOf(name), nullptr,
                std::move(inPlace));
}

void RegisterFunction(const std::string& name, BoundRoutine callback, TInPlaceRoutine inPlace,
                      std::vector<uint8_t> kinds)
{
    AddFunction(name, std::move(callback), false, false, false, kinds, ShortNameOf(name), nullptr,
                std::move(inPlace));
}

// Registers one routine in two forms, the bare pointer and a callback wrapping it, so both ways of
// calling run the same code. A count outside 0 to MaxDirectArgs is clamped, not refused.
void RegisterDirectFunction(const std::string& name, TDirectRoutine routine, int32_t argCount)
{
    argCount = std::clamp<int32_t>(argCount, 0, MaxDirectArgs);
    // The general form too, for any caller that goes through the argument array.
    BoundRoutine callback = [routine, argCount](THandle, const std::string&, TScriptArgs& args, ScriptValue& result) {
        // Slots beyond argCount stay null, so the routine may read only as many values as it was
        // registered with.
        std::array<const ScriptValue*, MaxDirectArgs> values{};
        for (int32_t k = 0; k < argCount; ++k)
            values[size_t(k)] = &args[size_t(k)];
        routine(values.data(), result);
    };
    // Two arguments give {pkValue, pkValue}. None has to be spelled as pkNone, the form
    // AddFunction reads as no arguments.
    const std::vector<uint8_t> kinds = argCount == 0 ? std::vector<uint8_t>{pkNone}
                                                     : std::vector<uint8_t>(size_t(argCount), pkValue);
    AddFunction(name, std::move(callback), false, false, false, kinds, ShortNameOf(name), routine);
}

// Getter and setter become two entries: "TForm.Caption" and "TForm.Caption_SET", sharing the short
// name "Caption". Without a setter the second name is not registered, so looking it up gives -1.
void RegisterProperty(const std::string& name, BoundRoutine getter, BoundRoutine setter)
{
    AddFunction(name, std::move(getter), false, true, false, {pkNone}, ShortNameOf(name));
    if (setter)
        AddFunction(name + "_SET", std::move(setter), false, true, true, {pkValue}, ShortNameOf(name));
}

// As RegisterProperty, but the setter goes under the suffix "_VET" and takes the index values
// first, then the assigned one. With two indexes the getter has 2 arguments and the setter 3.
void RegisterIndexedProperty(const std::string& name, int indexCount, BoundRoutine getter, BoundRoutine setter)
{
    indexCount = std::clamp(indexCount, 0, MaxBoundArgs);
    std::vector<uint8_t> kinds(size_t(indexCount), pkValue);
    AddFunction(name, std::move(getter), false, true, false, indexCount ? kinds : std::vector<uint8_t>{pkNone},
                ShortNameOf(name));
    if (setter) {
        // Added only after the getter was registered, which must not see this kind.
        kinds.push_back(pkAssigned);
        AddFunction(name + "_VET", std::move(setter), false, true, true, kinds, ShortNameOf(name));
    }
}

namespace {

// The position a name has in one of the tables, -1 when it has none.
int32_t PositionIn(const TMacroNameMap<int32_t>& index, std::string_view name)
{
    const auto it = FindUpper(index, name);
    return it == index.end() ? -1 : it->second;
}

} // namespace

int32_t FindBound(std::string_view name)
{
    return PositionIn(Ready().BoundIndex, name);
}

// Accepts the -1 of a failed FindBound and answers null. The pointer leads into a vector, so it
// holds only until the next routine is registered; keep the position instead.
const TFunListItem* BoundAt(int32_t position) noexcept
{
    const TMacroTables& t = Ready();
    return position >= 0 && size_t(position) < t.Bound.size() ? &t.Bound[size_t(position)] : nullptr;
}

const std::vector<TFunListItem>& BoundTable() noexcept
{
    return Ready().Bound;
}

int32_t BoundCount() noexcept
{
    return int32_t(Ready().Bound.size());
}

// The word must be upper case already, as no conversion is done here: "BEGIN" is compared with the
// five-letter keywords alone and gives 1004, while "Begin" gives 0.
int32_t KeywordKind(std::string_view upperWord)
{
    const TMacroTables& t = Tables();
    // Also keeps the index below inside the array.
    if (upperWord.size() > TMacroTables::LongestKeyword)
        return 0;
    for (const auto& [word, kind] : t.Keywords[upperWord.size()])
        if (word == upperWord)
            return kind;
    return 0;
}

// A name that exists, built-in ones included, keeps its first value.
void RegisterConst(const std::string& name, const ScriptValue& value)
{
    AddConst(Ready(), name, value);
}

int32_t FindConst(std::string_view name)
{
    return PositionIn(Ready().ConstIndex, name);
}

// Null for a position out of range. The pointer is good until the next constant is registered.
const ScriptValue* ConstAt(int32_t position) noexcept
{
    const TMacroTables& t = Ready();
    return position >= 0 && size_t(position) < t.Consts.size() ? &t.Consts[size_t(position)].Value : nullptr;
}

void RegisterVariableProvider(const std::string& name, TDynaGetVar getVar, TDynaSetVar setVar,
                              TDynaVarNameTOId nameToId)
{
    RegisterOwnedVariableProvider(name, nullptr, std::move(getVar), std::move(setVar), std::move(nameToId));
    // Works because the call above appends at the end, so back() is the provider just added.
    Tables().Providers.back().Private = false;
}

// Names are not checked for duplicates: a second provider of the same name is added behind the
// first and is asked before it. The owner is only compared by address here, never used as an
// object.
void RegisterOwnedVariableProvider(const std::string& name, const void* owner, TDynaGetVar getVar,
                                   TDynaSetVar setVar, TDynaVarNameTOId nameToId)
{
    TDynaVarItem item;
    item.Name = MacroUpper(name);
    item.NameToID = std::move(nameToId);
    item.SetVar = std::move(setVar);
    item.GetVar = std::move(getVar);
    item.Private = true;
    item.Owner = owner;
    Tables().Providers.push_back(std::move(item));
}

void UnregisterVariableProvider(const std::string& name)
{
    auto& providers = Ready().Providers;
    const std::string key = MacroUpper(name);
    // The first is the built-in Result variable, which programs reach
    // directly: it never goes.
    const auto it =
        std::find_if(providers.begin() + 1, providers.end(), [&](const TDynaVarItem& p) { return p.Name == key; });
    // Takes away one provider per call, the oldest of that name. Those behind it move down by one,
    // so a position obtained from FindVariable before this no longer fits them.
    if (it != providers.end())
        providers.erase(it);
}

// Asks the newest provider first, so a later one can hide a variable of an earlier one, and Result
// at position 0 is reached last. On false, position and id are left untouched.
bool FindVariable(const std::string& name, const void* owner, int32_t& position, int32_t& id)
{
    const auto& providers = Ready().Providers;
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
    // without wrapping.
    for (size_t i = providers.size(); i-- > 0;) {
        const TDynaVarItem& p = providers[i];
        if (p.Private && p.Owner != owner)
            continue;
        if (!p.NameToID)
            continue;
        const int32_t found = p.NameToID(name);
        // Only -1 means the name is unknown to the provider; other negative ids count as found.
        if (found != -1) {
            position = int32_t(i);
            id = found;
            return true;
        }
    }
    return false;
}

const TDynaVarItem* ProviderAt(int32_t position) noexcept
{
    const auto& providers = Ready().Providers;
    return position >= 0 && size_t(position) < providers.size() ? &providers[size_t(position)] : nullptr;
}

// The same value the built-in Result provider reads and writes. There is one for the whole
// process, so the next assignment replaces what the last run left.
ScriptValue& MacroResult()
{
    return Ready().Result;
}

void RegisterClass(const std::string& name, const std::string& parent, TClassFactory factory)
{
    const std::string key = MacroUpper(name);
    // The first registration of a class stays. The parent is stored as a name and looked up only
    // when needed, so a class may be registered before its parent.
    Ready().Classes.emplace(key, TClassEntry{name, parent, std::move(factory)});
}


namespace {

// Elements of an unordered_map keep their address when it grows, so the pointer outlives later
// registrations.
const TClassEntry* FindClassEntry(std::string_view name)
{
    const auto& classes = Ready().Classes;
    const auto it = classes.find(MacroUpper(name));
    return it == classes.end() ? nullptr : &it->second;
}

} // namespace

// Empty both for an unknown class and for one registered without a parent; FindBoundInClasses ends
// its walk on either.
std::string ParentClassNameOf(std::string_view name)
{
    const TClassEntry* entry = FindClassEntry(name);
    return entry ? entry->Parent : std::string();
}

// For an unknown class the result is a default-made factory, so test it before use.
TClassFactory ClassFactoryOf(std::string_view name)
{
    const TClassEntry* entry = FindClassEntry(name);
    return entry ? entry->Factory : TClassFactory();
}

bool IsClassRegistered(std::string_view name)
{
    return FindClassEntry(name) != nullptr;
}

// Looks for a member in the class named before the dot, then in its ancestors. If "TChild.Show" is
// not bound and the parent of TChild is "TBase", the next name tried is "TBase.Show".
int32_t FindBoundInClasses(const std::string& name)
{
    std::string current = name;
    // A class registry whose parents run in a circle ends the walk too.
    for (size_t steps = 0; steps <= Ready().Classes.size(); ++steps) {
        // With N classes registered, up to N + 1 names are tried: a chain through all of them may
        // end in a parent that is not registered itself but has bound members.
        const int32_t found = FindBound(current);
        if (found >= 0)
            return found;
        const size_t dot = current.find('.');
        if (dot == std::string::npos)
            return -1;
        const std::string parent = ParentClassNameOf(std::string_view(current).substr(0, dot));
        if (parent.empty())
            return -1;
        // Only the class part changes; the dot and what follows, a "_SET" suffix included, are
        // carried along.
        current = parent + current.substr(dot);
    }
    return -1;
}

// Cannot replace a built-in event type, since AddEvent keeps the first of a name.
void RegisterEventType(const TEventType& type)
{
    AddEvent(Ready(), type);
}

const TEventType* FindEventType(std::string_view name)
{
    const auto& events = Ready().Events;
    const auto it = events.find(MacroUpper(name));
    return it == events.end() ? nullptr : &it->second;
}

int32_t EventTypeCount() noexcept
{
    return int32_t(Ready().Events.size());
}

bool TIdentList::Add(const std::string& key, const TIdentListItem& item)
{
    // The compiler's keys are upper case already: no second copy.
    if (IsMacroUpper(key))
        return items_.try_emplace(key, item).second;
    // False when the key exists already, in whatever letter case it was added; the stored item is
    // then left unchanged.
    return items_.try_emplace(MacroUpper(key), item).second;
}

const TIdentListItem* TIdentList::Find(std::string_view key) const
{
    const auto it = FindUpper(items_, key);
    return it == items_.end() ? nullptr : &it->second;
}

// The item may be changed through this pointer, but the key it is filed under stays.
TIdentListItem* TIdentList::Find(std::string_view key)
{
    const auto it = FindUpper(items_, key);
    return it == items_.end() ? nullptr : &it->second;
}

// Value is written only on success, so a caller can preset a default and ignore the result.
bool TIdentList::FindValue(std::string_view key, int32_t& value) const
{
    const TIdentListItem* item = Find(key);
    if (item)
        value = item->Value;
    return item != nullptr;
}

} // namespace orvane
