#pragma once
/// Masked edits and date edits: typed characters go into the next position the mask allows.

#include "platform/data/Value.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Mask.h"

#include <string>
#include <vector>

namespace plat {

/// An edit with an optional edit mask (`med...`). Without a mask it is a plain edit.
class TMaskEdit : public TCustomEdit {
public:
    const std::string& EditMask() const { return mask_.Source(); }
    /// Sets the mask and lays the current text into it (no change handler).
    void SetEditMask(std::string_view mask);
    bool IsMasked() const { return !mask_.IsEmpty(); }
    /// What the operator sees: blanks and literals included.
    std::string EditText() const;
    /// The stored text (see TEditMask::TextOf); the plain text without a mask.
    std::string Text() const override;
    /// With a mask, the text is laid into it (see TEditMask::Format).
    void SetText(std::string_view s, TChangeEvent ev = TChangeEvent::Fire) override;
    /// True when nothing was typed into any position.
    bool IsEmptyText() const;
    /// Focus arrives: with a mask the caret goes to the first position, so typing overwrites.
    void DoEnter() override;

protected:
    bool InsertAtCaret(char32_t ch) override;
    bool DeleteAtCaret(bool backwards) override;
    const TEditMask& Mask() const { return mask_; }

private:
    TEditMask mask_;
};

/// A date edit (`dep...`): a masked edit with the date mask and the date it holds.
class TDateEdit : public TMaskEdit {
public:
    /// The mask date edits use.
    static constexpr const char* DateMask = "!99/99/0000;1;_";
    TDateEdit();

    /// The date typed; the zero date when the edit is empty. Throws EConvertError for a text
    /// that is not a valid date.
    TDateTime Date() const;
    /// Shows a date; the zero date clears the edit. Runs OnChange when the text changes.
    void SetDate(TDateTime d, TChangeEvent ev = TChangeEvent::Fire);
    /// Throws EConvertError ("'31/02/2004' não é uma data válida.") when the edit holds a text
    /// that is not a valid date; an empty edit passes.
    void CheckValidDate() const;
    /// Weekday names of the calendar that helps choosing a date, Sunday first (empty: the
    /// desktop's own).
    const std::vector<std::string>& DayNames() const { return dayNames_; }
    void SetDayNames(std::vector<std::string> names) {
        if (names != dayNames_) {
            dayNames_ = std::move(names);
            Changed(TProperty::DayNames);
        }
    }

private:
    std::vector<std::string> dayNames_;
};

} // namespace plat
