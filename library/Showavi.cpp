#include "library/Showavi.h"

#include "platform/forms/Application.h"

namespace Showavi {
namespace {
int gDepth = 0;
} // namespace

// Every activation reaches the interaction port, nested ones too, so what was shown around
// which call stays observable; the port stacks them.
void ActiveShowAvi(plat::TForm* /*mainForm*/, int kind) {
    ++gDepth;
    if (plat::Application().HasInteraction())
        plat::Application().Interaction().ShowBusy(kind);
}

void DeactiveShowAvi() {
    if (gDepth == 0)
        return; // an unmatched deactivation has nothing to hide
    --gDepth;
    if (plat::Application().HasInteraction())
        plat::Application().Interaction().HideBusy();
}

bool Active() {
    return gDepth > 0;
}

} // namespace Showavi
