#pragma once
/// The suite's own controls: flat command buttons, page controls that bring a page to the
/// front, date edits with the suite's date check, the lookup button and the list button.

#include "platform/forms/Button.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/SpeedButton.h"

#include <functional>
#include <string>

namespace plat {
class TDataSource;
}

/// A flat command button; like every command button it never takes the focus.
class TButtonFlat : public plat::TSpeedButton {};

/// A page control whose pages the screens bring to the front by code.
class TCustomPageControl98 : public plat::TPageControl {
public:
    /// Brings a page to the front without running the change handlers (the operator's change
    /// of page is the only one that runs them).
    void SetActivePage(plat::TTabSheet* page) { plat::TPageControl::SetActivePage(page); }
};

/// The one text every date edit refuses an impossible date with.
inline constexpr const char* kInvalidDateText = "Data inválida.";

/// A date edit with the suite's mask and date check.
class TDateEditPlus : public plat::TDateEdit {
public:
    /// A blank edit passes; an impossible date focuses the edit (when it can take the focus)
    /// and throws plat::EConvertError with kInvalidDateText.
    void CheckValidDate();
};

/// A data-bound date edit: the field's date shown in the date mask; a blank edit stores the
/// empty date.
class TDBDateEditPlus : public plat::TDBTextControl<plat::TDateEdit> {
public:
    /// As TDateEditPlus::CheckValidDate.
    void CheckValidDate();
    void WriteToField(plat::TField& f) override;

protected:
    void ShowField(plat::TField* f) override;
};

/// The lookup button (`btn...`/`btp...`) beside an edit: OnBeforePesq fills the dataset of
/// DataSource, the lookup dialog offers its rows under Title (EmptyError is shown instead when
/// there are none), and OnAfterPesq follows a choice with the chosen row current. It never takes
/// the focus.
class TBtnPesquisa : public plat::TSpeedButton {
public:
    using TEvent = std::function<void(TBtnPesquisa& sender)>;

    /// The edit (or radio) the button serves (for placement; the screen's handlers copy the
    /// choice). It takes the button as its lookup: F2 or Alt+Down in it runs the lookup.
    plat::TWinControl* Associate() const { return associate_; }
    void SetAssociate(plat::TWinControl* edit);
    std::string Title;
    plat::TDataSource* DataSource = nullptr;
    std::string EmptyError;
    TEvent OnBeforePesq;
    TEvent OnAfterPesq;

    /// The lookup: OnClick, OnBeforePesq, the dialog, then OnAfterPesq after a choice.
    void Click() override;

private:
    plat::TWinControl* associate_ = nullptr;
};

/// The "…" of a selection list ("Todos" or "Lista"): its click handler runs the list dialog.
/// A list has no field to type a code in, so the button itself is in the tab order (Space or
/// Enter on it opens the list), and the radio it serves takes it as its lookup.
class TBtnLista : public plat::TButton {
public:
    plat::TWinControl* Associate() const { return associate_; }
    void SetAssociate(plat::TWinControl* radio);
    /// Shown by the list dialog when the list is empty.
    std::string EmptyError;

private:
    plat::TWinControl* associate_ = nullptr;
};
