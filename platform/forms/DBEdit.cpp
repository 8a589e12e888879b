#include "platform/forms/DBEdit.h"

namespace plat {

void TDBEdit::ShowField(TField* f) {
    // The field's mask applies only while editing; unfocused the display text is shown as is.
    SetEditMask(f && ShowsEditText() ? f->EditMask() : std::string());
    TDBTextControl<TMaskEdit>::ShowField(f);
}

} // namespace plat
