#pragma once
// What the application's commands, menus and dialogs ask of the drawing
// component, and nothing more. The component implements it; the command
// model reaches the drawing only through it, so the application layer can be
// tested against a stand-in with real notifier engines.
//
// Commands put their argument into one of the argument fields, then run a
// numbered command (or a custom command by name), or choose a drawing tool.
// In the other direction they listen to the component's numbered property
// notifiers: AddPropertyListener subscribes to the first notifier with the
// number (calling the callback at once with its current values, enabled) and
// returns the item to remove again; no notifier with that number gives null.
//
// The component is watched through CadObject(): holders keep it in a
// QPointer and, when it is destroyed, drop their listener items without
// touching them (the notifiers went with the component).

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
