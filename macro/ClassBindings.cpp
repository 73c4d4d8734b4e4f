// Persistent objects, string lists and components for macros.
#include "macro/Bindings.h"
#include "macro/StringList.h"

namespace orvane {

using namespace bind;

// Binds the members one row at a time. The wrappers resolve the object in front of the dot before
// a lambda runs, so nil or an object of an unrelated class raises there, while a TStringList
// passes wherever TStrings is asked for.
void RegisterClassBindings()
{
    using S = TStrings;
    using L = TStringList;
    using C = TComponent;
    // A nil source is not stopped here: it reaches Assign as a null pointer.
    Method<TPersistent>("TPERSISTENT.ASSIGN", {pkValue}, [](TPersistent& p, TScriptArgs& a) { p.Assign(Obj<TPersistent>(a[0])); });

    Indexed<S>("TSTRINGS.STRINGS", [](S& s, auto& i) { return RStr(s.Strings(Int(i))); },
               [](S& s, auto& i, auto& v) { s.PutString(Int(i), Str(v)); });
    Indexed<S>("TSTRINGS.Names", [](S& s, auto& i) { return RStr(s.Names(Int(i))); });
    // Objects go into the list as registry ids. ObjId checks the value first, so a stale id raises
    // before the list is touched, and nil is stored as 0.
    Indexed<S>("TSTRINGS.Objects", [](S& s, auto& i) { return RObj(s.Objects(Int(i))); },
               [](S& s, auto& i, auto& v) { s.PutObject(Int(i), ObjId(v)); });
    // The index here is a text, the name to look up, and not a position.
    Indexed<S>("TSTRINGS.Values", [](S& s, auto& i) { return RStr(s.Values(Str(i))); },
               [](S& s, auto& i, auto& v) { s.SetValues(Str(i), Str(v)); });
    Method<S>("TSTRINGS.ADD", {pkValue}, [](S& s, TScriptArgs& a) { return RInt(s.Add(Str(a[0]))); });
    Method<S>("TSTRINGS.ADDOBJECT", {pkValue, pkValue}, [](S& s, TScriptArgs& a) {
        return RInt(s.AddObject(Str(a[0]), ObjId(a[1])));
    });
    Method<S>("TSTRINGS.APPEND", {pkValue}, [](S& s, TScriptArgs& a) { s.Append(Str(a[0])); });
    // Adding nil does nothing, but an object that is no string list raises the typecast error.
    Method<S>("TSTRINGS.ADDSTRINGS", {pkValue}, [](S& s, TScriptArgs& a) {
        if (S* other = Obj<S>(a[0]))
            s.AddStrings(*other);
    });
    Method<S>("TSTRINGS.BEGINUPDATE", None, [](S& s, TScriptArgs&) { s.BeginUpdate(); });
    Method<S>("TSTRINGS.CLEAR", None, [](S& s, TScriptArgs&) { s.Clear(); });
    Method<S>("TSTRINGS.DELETE", {pkValue}, [](S& s, TScriptArgs& a) { s.Delete(Int(a[0])); });
    Method<S>("TSTRINGS.ENDUPDATE", None, [](S& s, TScriptArgs&) { s.EndUpdate(); });
    // Comparing with nil gives False instead of an error.
    Method<S>("TSTRINGS.EQUALS", {pkValue}, [](S& s, TScriptArgs& a) {
        const S* other = Obj<S>(a[0]);
        return RBool(other && s.Equals(*other));
    });
    Method<S>("TSTRINGS.EXCHANGE", {pkValue, pkValue}, [](S& s, TScriptArgs& a) { s.Exchange(Int(a[0]), Int(a[1])); });
    Method<S>("TSTRINGS.INDEXOF", {pkValue}, [](S& s, TScriptArgs& a) { return RInt(s.IndexOf(Str(a[0]))); });
    Method<S>("TSTRINGS.INDEXOFNAME", {pkValue}, [](S& s, TScriptArgs& a) { return RInt(s.IndexOfName(Str(a[0]))); });
    Method<S>("TSTRINGS.INDEXOFOBJECT", {pkValue}, [](S& s, TScriptArgs& a) {
        return RInt(s.IndexOfObject(ObjId(a[0])));
    });
    Method<S>("TSTRINGS.INSERT", {pkValue, pkValue}, [](S& s, TScriptArgs& a) { s.Insert(Int(a[0]), Str(a[1])); });
    Method<S>("TSTRINGS.LOADFROMFILE", {pkValue}, [](S& s, TScriptArgs& a) { s.LoadFromFile(Str(a[0])); });
    Method<S>("TSTRINGS.MOVE", {pkValue, pkValue}, [](S& s, TScriptArgs& a) { s.Move(Int(a[0]), Int(a[1])); });
    Method<S>("TSTRINGS.SAVETOFILE", {pkValue}, [](S& s, TScriptArgs& a) { s.SaveToFile(Str(a[0])); });
    Property<S>("TSTRINGS.COMMATEXT", [](S& s) { return RStr(s.CommaText()); }, [](S& s, auto& v) { s.SetCommaText(Str(v)); });
    Property<S>("TSTRINGS.COUNT", [](S& s) { return RInt(s.Count()); });
    Property<S>("TSTRINGS.TEXT", [](S& s) { return RStr(s.Text()); }, [](S& s, auto& v) { s.SetText(Str(v)); });

    // The new list has no owner, so the macro holds it until the macro frees it.
    PlainConstructor<L>("TSTRINGLIST.Create");
    // The second argument is a variable parameter. Its old value is converted first, so it must be
    // readable as an integer even though it mainly serves as output; the index is then written
    // back whether or not the text was found.
    Method<L>("TSTRINGLIST.FIND", {pkValue, pkVar}, [](L& l, TScriptArgs& a) {
        int32_t index = Int(a[1]);
        const bool found = l.Find(Str(a[0]), index);
        a[1] = RInt(index);
        return RBool(found);
    });
    Method<L>("TSTRINGLIST.SORT", None, [](L& l, TScriptArgs&) { l.Sort(); });
    // Ordinal accepts 0 to 2 here. Assigning 3 raises "Could not convert 3 into type TDuplicates
    // (0..2)" and leaves the list's setting as it was.
    Property<L>("TSTRINGLIST.DUPLICATES", [](L& l) { return RByte(l.Duplicates); },
                [](L& l, auto& v) { l.Duplicates = TDuplicates(Ordinal(v, 3, "TDuplicates")); });
    Property<L>("TSTRINGLIST.SORTED", [](L& l) { return RBool(l.Sorted()); }, [](L& l, auto& v) { l.SetSorted(Bool(v)); });

    Method<C>("TCOMPONENT.FINDCOMPONENT", {pkValue}, [](C& c, TScriptArgs& a) { return RObj(c.FindComponent(Str(a[0]))); });
    Method<C>("TCOMPONENT.GETPARENTCOMPONENT", None, [](C& c, TScriptArgs&) { return RObj(c.GetParentComponent()); });
    Method<C>("TCOMPONENT.HASPARENT", None, [](C& c, TScriptArgs&) { return RBool(c.HasParent()); });
    // Moves a component under a new owner. It may come from the macro's own objects or from
    // another owner, and the two cases differ in who must let go of it. Nil is ignored.
    Method<C>("TCOMPONENT.INSERTCOMPONENT", {pkValue}, [](C& c, TScriptArgs& a) {
        TComponent* child = Obj<C>(a[0]);
        if (!child)
            return;
        // An object the macro kept becomes its new owner's to free.
        const bool kept = OwnedHandles::Held(child->Handle());
        // Neither held by the macro nor owned by a component means that something else manages its
        // lifetime, so giving it an owner that would free it is refused.
        if (!kept && !child->Owner())
            throw EClassError("Cannot insert " + child->Name() + ": it belongs to the program");
        // The insertion comes before the macro lets go: if it throws, the macro still holds the
        // child and can free it.
        c.InsertComponent(child);
        // Release drops the macro's hold without destroying the object. Without this step both the
        // macro and the new owner would free it.
        if (kept)
            (void)OwnedHandles::Take<TPersistent>(child->Handle()).release();
    });
    // Takes a component away from its owner and hands it to the macro.
    Method<C>("TCOMPONENT.REMOVECOMPONENT", {pkValue}, [](C& c, TScriptArgs& a) {
        TComponent* child = Obj<C>(a[0]);
        // Only a direct child of this component qualifies. Nil, or a child owned elsewhere, is
        // left alone, since keeping it would give the object two owners.
        if (!child || child->Owner() != &c)
            return;
        // The owner must let go first; only then may the macro's unique pointer take the child
        // over.
        c.RemoveComponent(child);
        // Ownerless now: the macro keeps it until it frees it.
        KeepMacroObject(std::unique_ptr<TPersistent>(child));
    });
    Property<C>("TCOMPONENT.COMPONENTCOUNT", [](C& c) { return RInt(c.ComponentCount()); });
    Property<C>("TCOMPONENT.COMPONENTINDEX", [](C& c) { return RInt(c.ComponentIndex()); },
                [](C& c, auto& v) { c.SetComponentIndex(Int(v)); });
    // Read-only: ownership changes through InsertComponent and RemoveComponent. A component
    // without an owner gives nil.
    Property<C>("TCOMPONENT.OWNER", [](C& c) { return RObj(c.Owner()); });
    Property<C>("TCOMPONENT.NAME", [](C& c) { return RStr(c.Name()); }, [](C& c, auto& v) { c.SetName(Str(v)); });
    Property<C>("TCOMPONENT.TAG", [](C& c) { return RInt(c.Tag); }, [](C& c, auto& v) { c.Tag = Int(v); });
    Indexed<C>("TCOMPONENT.COMPONENTS", [](C& c, auto& i) { return RObj(c.Components(Int(i))); });

    // Registered as Byte values, the same kind that reading Duplicates returns, so a macro can
    // compare and assign them directly.
    Const("dupIgnore", RByte(dupIgnore));
    Const("dupAccept", RByte(dupAccept));
    Const("dupError", RByte(dupError));

    // Parents stand ahead of their children, as TStrings does before TStringList. TApplication,
    // TScreen and TMacroComp get just their place in the class tree here; this function binds no
    // members of their own.
    RegisterClasses({{"TComponent", "TPersistent"}, {"TStrings", "TPersistent"}, {"TStringList", "TStrings"},
                     {"TApplication", "TComponent"}, {"TScreen", "TComponent"},
                     {"TMacroComp", "TComponent"}});
}

} // namespace orvane
