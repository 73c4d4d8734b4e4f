#pragma once
// What the handlers of a script form run against: Capture is asked when the
// form opens and gives what puts that context (the drawing macros act on) in
// force around one handler, as a guard that restores the previous one.
// Apart from ScriptForms.h so the drawing's side can set it without the
// control classes.

#include <functional>
#include <memory>

namespace orvane {

using TFormContextEnter = std::function<std::shared_ptr<void>()>;
void SetScriptFormContext(std::function<TFormContextEnter()> capture);

} // namespace orvane
