#pragma once
/// The suite's screens lay their fields out in rows: the measures of a row and the two pieces
/// every row repeats, the label beside a field and the lookup button after it.

#include "library/Controls.h"

#include "platform/forms/FormDesign.h"
#include "platform/forms/Label.h"

namespace FormRows {

inline constexpr int kEditHeight = 21;
inline constexpr int kLabelHeight = 13;
inline constexpr int kButtonSize = 21;
/// A label's top below its field's top, so their texts share a baseline.
inline constexpr int kLabelDrop = 3;
/// Distance between two rows of fields.
inline constexpr int kRow = 27;

/// The label of the field whose top is `fieldTop`.
inline plat::TLabel* LabelAt(plat::TForm& f, const char* name, plat::TWinControl* parent,
                             const char* text, int left, int fieldTop, int width,
                             bool bold = false) {
    return &plat::Design<plat::TLabel>(f, name, parent)
                .Bounds(left, fieldTop + kLabelDrop, width, kLabelHeight)
                .Caption(text)
                .Bold(bold)
                .Get();
}

/// The lookup button of the edit `associate`, offering `src`'s rows under `title`.
inline TBtnPesquisa* LookupButton(plat::TForm& f, const char* name, plat::TWinControl* parent,
                                  int left, int top, plat::TWinControl* associate,
                                  const char* title, plat::TDataSource* src) {
    TBtnPesquisa* b = &plat::Design<TBtnPesquisa>(f, name, parent)
                           .Bounds(left, top, kButtonSize, kButtonSize)
                           .Hint(title)
                           .Caption("...")
                           .Get();
    b->SetAssociate(associate);
    b->Title = title;
    b->DataSource = src;
    return b;
}

} // namespace FormRows
