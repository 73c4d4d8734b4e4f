#pragma once
// Running macros through the script component, with every binding unit
// started, and reading what they give back.

#include "macro/MacroComp.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace orvane::test {

// The Result of Source run by a fresh component (Result emptied first).
inline ScriptValue RunForResult(const std::string& source)
{
    MacroResult() = ScriptValue();
    TMacroComp comp;
    comp.Script().SetText(source);
    return comp.Evaluate();
}

// The value of one expression.
inline ScriptValue Eval(const std::string& expression)
{
    MacroResult() = ScriptValue();
    TMacroComp comp;
    comp.SetExpression(expression);
    return comp.Evaluate();
}

// The message Source fails with; "" when it runs.
inline std::string FailureOf(const std::string& source)
{
    try {
        RunForResult(source);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The message a prepared component's evaluation fails with; "" when it runs.
inline std::string EvalFailureOf(TMacroComp& comp)
{
    try {
        comp.Evaluate();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

inline std::string EvalFailure(const std::string& expression)
{
    return FailureOf("begin Result := " + expression + " end.");
}

// The owned component of that name as a T, nullptr when none or another kind.
template <class T>
T* Child(TComponent& form, const std::string& name)
{
    return dynamic_cast<T*>(form.FindComponent(name));
}

// Lets the deferred deletes and pending events through.
inline void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace orvane::test
