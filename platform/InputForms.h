#pragma once
// The small modal windows behind the number and memo inputs of TQtDialogs.
//
// TfrmInput asks for one number. Mode 0 takes an integer, mode 1 a decimal
// shown with three decimals in the user's notation; typing keeps to digits,
// "-" and (decimal mode) one decimal mark, "," or ".", whatever the user's
// notation. OK with an empty entry counts as Cancel; OK is refused while the
// entry is not a number ("-", "1-2", something pasted).
//
// TfrmMemo asks for several lines; they come back each ended with CR LF.

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class TfrmInput : public QDialog {
public:
    explicit TfrmInput(QWidget* owner = nullptr);

    static constexpr int ClientWidth = 243;
    static constexpr int ClientHeight = 109;

    // Run modally; true on OK with Value set, Value unchanged otherwise.
    static bool InputFloat(const std::string& caption, const std::string& prompt, double& value,
                           QWidget* owner = nullptr);
    static bool InputInteger(const std::string& caption, const std::string& prompt, int& value,
                             QWidget* owner = nullptr);

    // Sets the window up for a question (caption, prompt and the value shown).
    void SetUp(uint8_t mode, const std::string& caption, const std::string& prompt, const QString& shown);
    // The value as the entry shows it: three decimals, the user's decimal mark.
    static QString ShowFloat(double value);
    // The entry as a number: true when it is one (a "," or "." is the
    // decimal mark in decimal mode).
    bool EntryNumber(double& value) const;
    bool EntryInteger(int& value) const;

    // 0 integer entry, 1 decimal entry.
    uint8_t Mode = 0;
    QLabel* lbPrompt = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "&OK"
    QPushButton* BitBtn2 = nullptr; // "&Cancel"

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void entryChanged();
};

class TfrmMemo : public QDialog {
public:
    explicit TfrmMemo(QWidget* owner = nullptr);

    static constexpr int ClientWidth = 362;
    static constexpr int ClientHeight = 241;

    // Run modally; on OK Text becomes the memo's lines, each ended with CR LF.
    static bool Execute(const std::string& caption, const std::string& prompt, std::string& text,
                        QWidget* owner = nullptr);

    void SetUp(const std::string& caption, const std::string& prompt, const std::string& text);
    // The memo's lines, each ended with CR LF ("" when empty).
    std::string Lines() const;

    QLabel* lbPrompt = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Cancel"
};

} // namespace orvane
