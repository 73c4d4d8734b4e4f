/*
 * Plays the user for the drawing's file and print dialogs: each call is logged, then takes the
 * front answer if its kind matches, and otherwise counts as unexpected and acts as Cancel.
 */
#include "tests/support/ScriptedDrawingDialogs.h"

namespace orvane::test {

void TScriptedDrawingDialogs::AnswerFile(TKind kind, const std::string& fileName, int filterIndex)
{
    script_.push_back({kind, true, fileName, filterIndex});
}

void TScriptedDrawingDialogs::AnswerOk(TKind kind)
{
    script_.push_back({kind, true, {}, 1});
}

void TScriptedDrawingDialogs::AnswerCancel(TKind kind)
{
    script_.push_back({kind, false, {}, 1});
}

bool TScriptedDrawingDialogs::next(TKind kind, TAnswer& answer)
{
    if (script_.empty() || script_.front().Kind != kind) {
        ++unexpected_;
        return false;
    }
    answer = script_.front();
    script_.pop_front();
    // A scripted Cancel is consumed yet returns false, without raising the unexpected count.
    return answer.Ok;
}

bool TScriptedDrawingDialogs::file(TKind kind, TFileDialogRequest& request)
{
    // Log the request before it is overwritten below, so that Calls shows what the dialog was
    // opened with.
    calls_.push_back({kind, request});
    TAnswer answer;
    if (!next(kind, answer))
        return false;
    request.FileName = answer.FileName;
    request.FilterIndex = answer.FilterIndex;
    return true;
}

bool TScriptedDrawingDialogs::plain(TKind kind)
{
    calls_.push_back({kind, {}});
    TAnswer answer;
    return next(kind, answer);
}

} // namespace orvane::test
