#pragma once
// What the application's commands, menus and dialogs ask of the drawing
// component, and nothing more. The component implements it; the command
// model (app/) reaches the drawing only through it, so the application layer
// is tested against a stand-in with real notifier engines.
//
// Running a command: the command puts its argument into one argument field
// (CurrentValue for plain commands, CurrentStyle for options, CurrentColor,
// CurrentFlag, CurrentString, CurrentFileName), then runs ExecuteTBCommand
// with its number, or ExecuteCustomCommand with its name for number -1. A
// tool command calls SetTool instead; the component then raises its tool
// notifier (evTool), and GetToolIdx / GetToolInfo must already give the new
// tool while it does.
//
// State: commands subscribe to the component's numbered property notifiers
// (TEventEngine). AddPropertyListener subscribes Target with Callback to the
// notifier with that number, which calls it at once with its current values
// (enabled), and returns the item to remove again; a number with no notifier
// gives null. The target is opaque to the component: it is handed back to
// the callback as given. Commands may call ExecuteTBCommand and the setters
// from inside a notification, and may add or remove listeners there.
// What ExecuteTBCommand throws is shown by the menu entry that ran it.
//
// The panel's AddPropertyListener / RemovePropertyListener (QVPanel.h) have
// these signatures already: the component overrides these two by forwarding.
//
// Lifetime: holders watch CadObject() through a QPointer; when the component
// is destroyed they drop their listener items without touching them (the
// notifiers go with the component), so the component owes them nothing on
// destruction.

#include "geometry/EventEngine.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

class QObject;

namespace orvane {

class TCadControl {
public:
    virtual ~TCadControl() = default;

    // The component itself, for lifetime tracking.
    virtual QObject* CadObject() = 0;

    // The argument fields the numbered commands read.
    virtual void SetCurrentColor(TColor value) = 0;
    virtual void SetCurrentStyle(uint8_t value) = 0;
    virtual void SetCurrentString(const std::string& value) = 0;
    virtual void SetCurrentFlag(bool value) = 0;
    virtual void SetCurrentValue(double value) = 0;
    virtual void SetCurrentFileName(const std::string& value) = 0;

    // Runs the numbered command Id with the argument fields as they are.
    virtual void ExecuteTBCommand(int32_t id) = 0;
    // Runs a command that has no number (number -1), by its name.
    virtual void ExecuteCustomCommand(const std::string& name) = 0;

    // Chooses the tool kind with its class text (a figure class, a block
    // file, ...) and untyped data; raises the tool notifier (128).
    virtual void SetTool(uint8_t kind, const std::string& classText, void* data) = 0;
    // The current tool kind and its class text, as SetTool left them.
    virtual uint8_t GetToolIdx() const = 0;
    virtual std::string GetToolInfo() const = 0;

    // The numbered property notifiers.
    virtual TEventItem* AddPropertyListener(int32_t id, void* target, TPropertyCallback callback) = 0;
    virtual void RemovePropertyListener(int32_t id, TEventItem* item) = 0;
};

} // namespace orvane
