// A package standing in for a module: IniProc opens one MDI child screen, a second call brings
// it forward, and closing it releases it.

#include "platform/forms/Application.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDesign.h"

#include <algorithm>

namespace {
bool created = false;
plat::TForm* screen = nullptr;
} // namespace

extern "C" void IniProc() {
    using namespace plat;
    // A test that ends with the screen open frees it with the application's other forms.
    const auto& forms = Application().Forms();
    if (created && std::find(forms.begin(), forms.end(), screen) == forms.end())
        created = false;
    if (!created) {
        auto& f = Application().CreateForm<TForm>();
        f.SetCaption("Tela de amostra");
        f.SetFormStyle(fsMDIChild);
        f.SetDesignBounds(20, 20, 500, 300);
        auto& e = Design<TEdit>(f, "edtCodigo").Bounds(10, 10, 80, 22).Get();
        f.SetInitialFocus(&e);
        f.OnClose = [](TForm&, TCloseAction& a) {
            created = false;
            a = caFree;
        };
        screen = &f;
        created = true;
    }
    screen->Show();
    screen->SetWindowState(wsNormal);
}
