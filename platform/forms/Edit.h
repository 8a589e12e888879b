#pragma once
/// Text input controls: the edit base, the plain edit and the memo.

#include "platform/forms/Control.h"

#include <string>

namespace plat {

/// Whether a change made by code runs the control's change handler. Silence is always an
/// explicit choice at the call site.
enum class TChangeEvent { Fire, Silent };

/// An editable text with a caret. Setting the text by code runs OnChange when the text differs;
/// typing runs it after every character that changed the text.
class TCustomEdit : public TWinControl {
public:
    TCustomEdit();

    /// The control's text (for masked edits: the text as the mask stores it).
    virtual std::string Text() const;
    /// Replaces the text (caret to the end); runs OnChange unless silenced.
    virtual void SetText(std::string_view s, TChangeEvent ev = TChangeEvent::Fire);
    /// Maximum length in characters, 0 for none. Typing stops there; code may exceed it.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r);
    /// Caret position in characters.
    int SelStart() const { return caret_; }
    void SetSelStart(int pos);
    /// The button that offers a choice for this edit (a lookup's "…", on the same form): F2 or
    /// Alt+Down in the edit clicks it while the operator could, the button itself staying out
    /// of the focus. nullptr for none.
    TControl* LookupButton() const { return lookupButton_; }
    void SetLookupButton(TControl* button) { lookupButton_ = button; }

    /// The text changed (typed, or set by code unless silenced).
    TNotifyEvent OnChange;

    /// Focus arrives: the caret goes to the end of the text, then OnEnter.
    void DoEnter() override;

protected:
    void DefaultKeyDown(TKey& key, TShiftState shift) override;
    void ApplyChar(char32_t key) override;
    /// Asked before a typed character changes the text; false stops the character (data-aware
    /// controls put their dataset into edit here).
    virtual bool BeginTyping() { return !readOnly_; }
    /// The text changed (by typing or code): runs OnChange. Data-aware controls mark their text
    /// as pending first.
    virtual void Change();
    /// How many characters typing may reach (0: no limit); the maximum length by default.
    virtual int TypingLimit() const { return maxLength_; }
    /// Inserts or deletes at the caret; returns true when the text changed.
    virtual bool InsertAtCaret(char32_t ch);
    virtual bool DeleteAtCaret(bool backwards);
    /// Stores a new text and announces it; runs Change when asked and the text differs.
    void StoreText(std::u32string t, int caret, TChangeEvent ev);

    std::u32string text_;
    int caret_ = 0;

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
    TControl* lookupButton_ = nullptr;
};

/// A single-line edit (`edt...`).
class TEdit : public TCustomEdit {};

/// A multi-line edit (`dbm...` without binding); lines are separated by "\n".
class TMemo : public TCustomEdit {
public:
    /// The text split at line breaks.
    std::vector<std::string> Lines() const;

protected:
    void ApplyChar(char32_t key) override;
};

} // namespace plat
